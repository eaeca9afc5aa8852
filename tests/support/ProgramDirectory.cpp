#include "support/ProgramDirectory.h"

#include <cstdlib>
#include <filesystem>

#include "platform/ProgDir.h"

namespace fs = std::filesystem;

namespace TestEnvironment {
namespace {

const char ProgDirName[] = "KESTRUNE_PROGDIR";

// What a run leaves in the build's own tree, never copied so every test starts clean: these and
// the temporaries a save killed halfway leaves ("config.txt.<pid>-<n>.tmp").
const char* const RunOutputs[] = {"config.txt", "PlayerData", "Recordings", "files-used.txt", "gamegui.log",
                                   "hash_keys.txt"};

bool IsRunOutput(const fs::path& name) {
    for (const char* output : RunOutputs) {
        if (name == output) return true;
    }
    return name.extension() == ".tmp";
}

// Hard links cost nothing and are safe: the game replaces the files it saves by renaming, and
// the files it appends to are never taken over. Another file system gets copies.
void LinkOrCopyFile(const fs::path& from, const fs::path& to) {
    std::error_code error;
    fs::create_hard_link(from, to, error);
    if (error) fs::copy_file(from, to, fs::copy_options::overwrite_existing);
}

void LinkTree(const fs::path& from, const fs::path& to) {
    fs::create_directories(to);
    for (const fs::directory_entry& entry : fs::directory_iterator(from)) {
        if (IsRunOutput(entry.path().filename())) continue;
        fs::path target = to / entry.path().filename();
        if (entry.is_directory()) {
            LinkTree(entry.path(), target);
        } else {
            LinkOrCopyFile(entry.path(), target);
        }
    }
}

}  // namespace

void LinkRunnableTree(const std::string& target) {
    const fs::path build = BuildDir();
    fs::create_directories(target);
    LinkOrCopyFile(build / "kestrune", fs::path(target) / "kestrune");
    for (const char* directory : {"data", "musicsogg", "musicsmod", "musicsxm"}) {
        if (fs::is_directory(build / directory)) LinkTree(build / directory, fs::path(target) / directory);
    }
}

ProgDirVariable::ProgDirVariable() {
    const char* value = getenv(ProgDirName);
    wasSet = value != nullptr;
    if (wasSet) previous = value;
}

ProgDirVariable::~ProgDirVariable() {
    if (wasSet) {
        Set(previous);
    } else {
        Unset();
    }
}

void ProgDirVariable::Set(const std::string& value) const {
    setenv(ProgDirName, value.c_str(), 1);
    ProgDir::Reset();
}

void ProgDirVariable::Unset() const {
    unsetenv(ProgDirName);
    ProgDir::Reset();
}

ProgramDirectory::ProgramDirectory(unsigned options) {
    if (options & WithData) fs::create_directories(File("data"));
    if (options & RunnableTree) LinkRunnableTree(Path());
    variable.Set(Path());
    if (options & WorkingDirectory) inside.emplace(Path());
}

}  // namespace TestEnvironment
