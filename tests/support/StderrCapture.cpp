/*
 * Swaps file descriptor 2 for a temporary file and back, flushing before each swap so that
 * buffered output lands where it was meant to go.
 */
#include "support/StderrCapture.h"

#include <unistd.h>

#include <iostream>
#include <stdexcept>

namespace TestEnvironment {
namespace {

// Buffered output reaches file descriptor 2 before it changes hands.
void FlushStderr() {
    std::cerr.flush();
    fflush(stderr);
}

}  // namespace

StderrCapture::StderrCapture() : file(tmpfile()), savedStderr(-1) {
    if (file == nullptr) throw std::runtime_error("StderrCapture: no temporary file");
    FlushStderr();
    savedStderr = dup(STDERR_FILENO);
    if (savedStderr < 0 || dup2(fileno(file), STDERR_FILENO) < 0) {
        // No destructor runs after a throwing constructor, so both are released here.
        if (savedStderr >= 0) close(savedStderr);
        fclose(file);
        throw std::runtime_error("StderrCapture: cannot redirect file descriptor 2");
    }
}

StderrCapture::~StderrCapture() {
    FlushStderr();
    dup2(savedStderr, STDERR_FILENO);
    close(savedStderr);
    fclose(file);
}

std::string StderrCapture::Text() const {
    FlushStderr();
    std::string text;
    char buffer[4096];
    off_t offset = 0;
    // Reading at an offset of its own leaves the position shared with descriptor 2 alone, so later
    // output still goes to the end.
    for (ssize_t got; (got = pread(fileno(file), buffer, sizeof buffer, offset)) > 0; offset += got) text.append(buffer, got);
    return text;
}

}  // namespace TestEnvironment
