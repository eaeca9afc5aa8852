/*
 * Picks one base directory, from the environment variable or else from the link to the running
 * executable, and puts prefixed names under it. The result sits in one string shared by all the
 * functions, and an empty string means it is not worked out yet. A relative override is joined to
 * the working directory at that moment, so Path must first run before anything changes directory.
 */
#include "platform/ProgDir.h"

#include <climits>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace ProgDir {
namespace {

const char Prefix[] = "PROGDIR:";
std::string cached;

std::string DirectoryOfExecutable() {
    char buffer[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    // readlink writes no terminator, so the call leaves a byte free and the end is set from n.
    if (n <= 0) return ".";
    buffer[n] = '\0';
    char* slash = strrchr(buffer, '/');
    if (slash == nullptr) return ".";
    // Cutting at a leading slash would leave an empty name.
    if (slash == buffer) return "/";
    *slash = '\0';
    return buffer;
}

std::string WithoutTrailingSlash(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    // The root keeps its single slash, because the loop stops at one character.
    return path;
}

// A relative override means the directory the program started in: the program changes
// directory later, and the name must still lead to the same place.
std::string Absolute(const std::string& path) {
    if (path[0] == '/') return path;
    char start[PATH_MAX];
    if (getcwd(start, sizeof start) == nullptr) return path;
    return std::string(start) + "/" + path;
}

}  // namespace

const std::string& Path() {
    if (cached.empty()) {
        const char* overridden = getenv("KESTRUNE_PROGDIR");
        cached = WithoutTrailingSlash(overridden != nullptr && *overridden != '\0'
                                          ? Absolute(overridden)
                                          : DirectoryOfExecutable());
    }
    return cached;
}

std::string Translate(const char* name) {
    const size_t prefixLength = sizeof Prefix - 1;
    if (strncmp(name, Prefix, prefixLength) != 0) return name;
    const char* rest = name + prefixLength;
    while (*rest == '/') ++rest;
    // Slashes after the prefix are dropped, so "PROGDIR:a" and "PROGDIR:/a" give the same name.
    return Path() + "/" + rest;
}

bool ChangeInto() { return chdir(Path().c_str()) == 0; }

void Reset() { cached.clear(); }

}  // namespace ProgDir
