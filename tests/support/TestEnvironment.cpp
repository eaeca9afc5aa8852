/*
 * Prepares the process's environment before main runs, through a static object's constructor, and
 * supplies file helpers and scoped directories. Text goes to disk through ReplaceFile, which
 * TempDir::Write uses too, so a write swaps the directory entry and leaves the old file's bytes
 * alone. TempDir and ScopedChdir act in the constructor and undo it in the destructor, where
 * errors are ignored because a destructor must not throw.
 */
#include "support/TestEnvironment.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <unistd.h>

namespace fs = std::filesystem;

namespace TestEnvironment {
namespace {

// Every test program runs with no sound device (unless a test asks for the disk driver) and,
// when its Xvfb fixture is up, on that display, whether run by CTest or by hand. The end-to-end
// tests name their own display's file in KESTRUNE_TEST_DISPLAY_FILE.
struct TestProcessEnvironment {
    TestProcessEnvironment() {
        // The final 0 keeps a driver that is already set, so a test can ask for another one;
        // DISPLAY below is overwritten.
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        const char* displayFile = getenv("KESTRUNE_TEST_DISPLAY_FILE");
        std::ifstream in(displayFile != nullptr ? displayFile : KESTRUNE_XVFB_DISPLAY_FILE);
        std::string display;
        // A missing or empty file fails the extraction, and both display variables stay as they
        // were.
        if (in >> display) {
            setenv("DISPLAY", display.c_str(), 1);
            setenv("SDL_VIDEODRIVER", "x11", 1);
        }
    }
} testProcessEnvironment;

}  // namespace

std::string BuildDir() { return KESTRUNE_BUILD_DIR; }
std::string OutputDir() { return KESTRUNE_TEST_OUTPUT; }

void ReplaceFile(const std::string& path, const std::string& text) {
    const fs::path file = path;
    fs::create_directories(file.parent_path());
    const fs::path fresh = path + ".new";
    {
        // The block closes the stream, and so flushes the text, before the rename puts the file
        // under its final name.
        std::ofstream out(fresh, std::ios::binary);
        out << text;
    }
    fs::rename(fresh, file);
}

std::vector<std::string> NamesIn(const std::string& directory) {
    std::vector<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(directory))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

TempDir::TempDir() {
    std::string pattern = (fs::temp_directory_path() / "kestrune-test-XXXXXX").string();
    // mkdtemp writes the chosen name over the six X's in place, so path is taken from pattern only
    // afterwards.
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path = pattern;
}

TempDir::~TempDir() {
    std::error_code ignored;
    fs::remove_all(path, ignored);
}

std::string TempDir::File(const std::string& name) const { return path + "/" + name; }

void TempDir::Write(const std::string& name, const std::string& text) const { ReplaceFile(File(name), text); }

std::string TempDir::Read(const std::string& name) const {
    std::ifstream in(File(name), std::ios::binary);
    std::stringstream content;
    content << in.rdbuf();
    return content.str();
}

ScopedChdir::ScopedChdir(const std::string& directory) {
    previous = fs::current_path().string();
    fs::current_path(directory);
}

ScopedChdir::~ScopedChdir() {
    std::error_code ignored;
    fs::current_path(previous, ignored);
}

}  // namespace TestEnvironment
