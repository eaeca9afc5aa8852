#pragma once
// Saving files so that a failure never loses the old one: the data goes into a temporary file
// beside the target, every write is checked, the file is flushed, synced and closed, and only
// then renamed over the target (never removed first).

#include <cstdio>
#include <string>

namespace SafeFile {

// One atomic save. Write through File(); write errors are sticky on the stream and caught by
// Commit. A writer destroyed without a successful Commit removes its temporary file.
class Writer {
public:
    // Opens temporary (which must lie in target's directory) for writing.
    Writer(const std::string& target, const std::string& temporary);
    ~Writer();
    Writer(const Writer&) = delete;
    Writer& operator=(const Writer&) = delete;

    // False when the temporary file could not be created (Reason says why).
    bool IsOpen() const { return file != nullptr; }
    FILE* File() const { return file; }
    // Checks, flushes, syncs and closes the temporary and renames it over the target. False
    // (target untouched, temporary removed) when any of that or an earlier write failed.
    bool Commit();
    // Why opening or committing failed, e.g. "can't write 'config.tmp': No space left on device".
    const std::string& Reason() const { return reason; }

private:
    bool Fail(const char* action, const std::string& name, int error);

    std::string target;
    std::string temporary;
    FILE* file = nullptr;
    bool created = false;
    bool committed = false;
    std::string reason;
};

// Writes size bytes of data as target through temporary; false with *reason on failure.
bool WriteWhole(const std::string& target, const std::string& temporary, const void* data, size_t size,
                std::string* reason);

// The temporary name Writer's callers use by default: target + ".tmp".
std::string TemporaryFor(const std::string& target);

}  // namespace SafeFile
