/*
 * Prints the version banner and exits with status 0, after pinning LC_NUMERIC to "C" so the
 * decimal separator is a point.
 */
#include "core/Program.h"

#include <clocale>
#include <cstdio>

namespace {

const char VersionLabel[] = "1.00 Linux";

}  // namespace

const char* GetVersionLabel() { return VersionLabel; }

void PrintBanner() {
    printf("Kestrune %s\n", GetVersionLabel());
    printf("A downhill snowboarding game for one to four players.\n");
    printf("Built %s with SDL 1.2 and OpenGL.\n", __DATE__);
    // Stdout is fully buffered when redirected; this pushes the banner out at once.
    fflush(stdout);
}

int ProgramMain(int /*argc*/, char** /*argv*/) {
    setlocale(LC_NUMERIC, "C");
    PrintBanner();
    return 0;
}
