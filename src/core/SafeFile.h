#pragma once
// Saving files so that a failure never loses the old one: the data goes into a temporary file
// beside the target, every write is checked, the file is flushed, synced and closed, and only
// then renamed over the target (never removed first). Each save has a temporary of its own,
// created exclusively, so two saves of one target (two games in one program directory) never
// write into the same file; the rename of the last one to finish wins, whole.

#include <cstdio>
#include <string>

namespace SafeFile {

// One atomic save. Write through File(); write errors are sticky on the stream and caught by
// Commit. A writer destroyed without a successful Commit removes its temporary file.
class Writer {
public:
    // Creates a fresh temporary file beside target ("<target>.<pid>-<n>.tmp", a name no file
    // has yet; stale temporaries of an earlier crash are passed over, never opened).
    explicit Writer(const std::string& target);
    ~Writer();
    Writer(const Writer&) = delete;
    Writer& operator=(const Writer&) = delete;

    // False when the temporary file could not be created (Reason says why).
    bool IsOpen() const { return file != nullptr; }
    FILE* File() const { return file; }
    // The temporary's path; empty when none was created.
    const std::string& Temporary() const { return temporary; }
    // Checks, flushes, syncs and closes the temporary and renames it over the target. False
    // (target untouched, temporary removed) when any of that or an earlier write failed.
    bool Commit();
    // Why opening or committing failed, naming the target: "can't write 'config.txt': No space
    // left on device" (creating or writing the temporary) or "can't rename over 'config.txt': ...".
    const std::string& Reason() const { return reason; }

private:
    bool Fail(const char* action, int error);

    std::string target;
    std::string temporary;
    FILE* file = nullptr;
    bool committed = false;
    std::string reason;
};

// Writes size bytes of data as target; false with *reason on failure.
bool WriteWhole(const std::string& target, const void* data, size_t size, std::string* reason);

// Test hook: while set, a writer's temporary for target is namer(target) instead of a fresh
// unique name (still created exclusively, so an existing file there fails the save); null
// restores unique names.
using TemporaryNamer = std::string (*)(const std::string& target);
void SetTemporaryNamer(TemporaryNamer namer);

}  // namespace SafeFile
