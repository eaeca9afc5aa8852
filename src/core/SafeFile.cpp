#include "core/SafeFile.h"

#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace SafeFile {
namespace {

const char* BaseName(const std::string& path) {
    const size_t slash = path.rfind('/');
    return path.c_str() + (slash == std::string::npos ? 0 : slash + 1);
}

}  // namespace

Writer::Writer(const std::string& target, const std::string& temporary)
    : target(target), temporary(temporary) {
    file = fopen(temporary.c_str(), "wb");
    created = file != nullptr;
    if (!created) Fail("create", temporary, errno);
}

Writer::~Writer() {
    if (file != nullptr) fclose(file);
    if (created && !committed) remove(temporary.c_str());
}

bool Writer::Fail(const char* action, const std::string& name, int error) {
    reason = std::string("can't ") + action + " '" + BaseName(name) + "': " + strerror(error);
    return false;
}

bool Writer::Commit() {
    if (file == nullptr) return false;
    errno = 0;
    bool written = fflush(file) == 0 && ferror(file) == 0 && fsync(fileno(file)) == 0;
    int error = errno;
    if (fclose(file) != 0 && written) {
        written = false;
        error = errno;
    }
    file = nullptr;
    if (!written) return Fail("write", temporary, error != 0 ? error : EIO);
    if (rename(temporary.c_str(), target.c_str()) != 0) return Fail("rename over", target, errno);
    committed = true;
    return true;
}

bool WriteWhole(const std::string& target, const std::string& temporary, const void* data, size_t size,
                std::string* reason) {
    Writer writer(target, temporary);
    if (writer.IsOpen()) {
        fwrite(data, 1, size, writer.File());
        if (writer.Commit()) return true;
    }
    if (reason != nullptr) *reason = writer.Reason();
    return false;
}

std::string TemporaryFor(const std::string& target) { return target + ".tmp"; }

}  // namespace SafeFile
