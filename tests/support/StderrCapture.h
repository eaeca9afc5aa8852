#pragma once
// What the process writes to its standard error, caught for a test to check.

#include <cstdio>
#include <string>

namespace TestEnvironment {

// While the object lives, file descriptor 2 (so stdio, iostreams and Lua alike) writes into a
// temporary file instead of the terminal. Output buffered before the object was made is flushed
// out first and not caught. One capture at a time.
class StderrCapture {
public:
    StderrCapture();
    // Flushes what was caught and gives file descriptor 2 back.
    ~StderrCapture();
    StderrCapture(const StderrCapture&) = delete;
    StderrCapture& operator=(const StderrCapture&) = delete;

    // Everything written to standard error since the capture began.
    std::string Text() const;

private:
    FILE* file;
    int savedStderr;
};

}  // namespace TestEnvironment
