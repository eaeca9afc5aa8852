#include "core/SafeFile.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace SafeFile {
namespace {

// Names taken by files of other processes (or stale ones of a crashed run with the same pid)
// are passed over; this many in a row mean something else is wrong.
constexpr int MaxNameTries = 100;

std::atomic<unsigned> temporaryCount{0};
TemporaryNamer temporaryNamer = nullptr;

const char* BaseName(const std::string& path) {
    const size_t slash = path.rfind('/');
    return path.c_str() + (slash == std::string::npos ? 0 : slash + 1);
}

std::string UniqueNameFor(const std::string& target) {
    return target + "." + std::to_string(getpid()) + "-" + std::to_string(++temporaryCount) + ".tmp";
}

// Creates name exclusively, with the permissions fopen's "wb" gives a new file.
FILE* CreateExclusively(const std::string& name) {
    const int descriptor = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (descriptor < 0) return nullptr;
    FILE* file = fdopen(descriptor, "wb");
    if (file == nullptr) {
        const int error = errno;
        close(descriptor);
        unlink(name.c_str());
        errno = error;
    }
    return file;
}

}  // namespace

Writer::Writer(const std::string& target) : target(target) {
    int error = 0;
    for (int attempt = 0; attempt < MaxNameTries && file == nullptr; ++attempt) {
        const std::string name = temporaryNamer != nullptr ? temporaryNamer(target) : UniqueNameFor(target);
        file = CreateExclusively(name);
        error = errno;
        if (file != nullptr) temporary = name;
        else if (temporaryNamer != nullptr || error != EEXIST) break;
    }
    if (file == nullptr) Fail("write", error);
}

Writer::~Writer() {
    if (file != nullptr) fclose(file);
    if (!temporary.empty() && !committed) remove(temporary.c_str());
}

bool Writer::Fail(const char* action, int error) {
    reason = std::string("can't ") + action + " '" + BaseName(target) + "': " + strerror(error);
    return false;
}

bool Writer::Commit() {
    if (file == nullptr) return false;
    // A write that failed earlier left its reason in errno (stdio keeps only the flag).
    const int earlier = ferror(file) ? errno : 0;
    errno = 0;
    bool written = fflush(file) == 0 && ferror(file) == 0 && fsync(fileno(file)) == 0;
    int error = earlier != 0 ? earlier : errno;
    if (fclose(file) != 0 && written) {
        written = false;
        error = errno;
    }
    file = nullptr;
    if (!written) return Fail("write", error != 0 ? error : EIO);
    if (rename(temporary.c_str(), target.c_str()) != 0) return Fail("rename over", errno);
    committed = true;
    return true;
}

bool WriteWhole(const std::string& target, const void* data, size_t size, std::string* reason) {
    Writer writer(target);
    if (writer.IsOpen()) {
        fwrite(data, 1, size, writer.File());
        if (writer.Commit()) return true;
    }
    if (reason != nullptr) *reason = writer.Reason();
    return false;
}

void SetTemporaryNamer(TemporaryNamer namer) { temporaryNamer = namer; }

}  // namespace SafeFile
