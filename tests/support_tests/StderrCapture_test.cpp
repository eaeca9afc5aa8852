// The standard-error capture: every way of writing to file descriptor 2 is caught while it lives,
// and the descriptor is the old one again afterwards.
#include "support/StderrCapture.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <gtest/gtest.h>
#include <iostream>
#include <string>

namespace {

using TestEnvironment::StderrCapture;

// The file that file descriptor 2 leads to.
ino_t StderrInode() {
    struct stat info {};
    fstat(STDERR_FILENO, &info);
    return info.st_ino;
}

TEST(StderrCapture, CatchesStdioIostreamsAndPlainWrites) {
    const struct {
        const char* how;
        std::function<void()> write;
    } cases[] = {
        {"stdio", [] { fprintf(stderr, "caught"); }},
        {"iostreams", [] { std::cerr << "caught"; }},
        {"write", [] { EXPECT_EQ(write(STDERR_FILENO, "caught", 6), 6); }},
    };
    const ino_t terminal = StderrInode();
    for (const auto& c : cases) {
        {
            StderrCapture capture;
            EXPECT_EQ(capture.Text(), "") << c.how;
            c.write();
            EXPECT_EQ(capture.Text(), "caught") << c.how;
            EXPECT_NE(StderrInode(), terminal) << c.how;
        }
        EXPECT_EQ(StderrInode(), terminal) << c.how << ": file descriptor 2 is given back";
    }
}

TEST(StderrCapture, LeavesOutWhatWasBufferedBefore) {
    setvbuf(stderr, nullptr, _IOFBF, BUFSIZ);  // stderr is unbuffered by default: make it hold text
    fprintf(stderr, "(written before the capture)\n");
    std::string caught;
    {
        StderrCapture capture;
        fprintf(stderr, "during");
        caught = capture.Text();
    }
    setvbuf(stderr, nullptr, _IONBF, 0);
    EXPECT_EQ(caught, "during");
}

}  // namespace
