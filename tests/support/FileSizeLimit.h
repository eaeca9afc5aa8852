#pragma once
// A small file-size limit for the scope of an object, the way a user's `ulimit -f` sets it, with
// SIGXFSZ ignored as the game's start-up does: a write past the limit then fails with EFBIG
// instead of killing the process. Keep the scope tight: every regular file the process writes
// meanwhile (a stderr capture too) is held to the limit.

#include <csignal>
#include <sys/resource.h>

namespace TestEnvironment {

class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes);
    ~FileSizeLimit();
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    struct rlimit previous;
    struct sigaction previousAction;
};

}  // namespace TestEnvironment
