#pragma once
// Shared helpers for the tests: temporary directories, paths of the build tree and test output.

#include <string>
#include <vector>

namespace TestEnvironment {

// The runnable tree (the build directory): kestrune beside data/.
std::string BuildDir();
// Where images written for people to look at go.
std::string OutputDir();

// Writes text to path, creating parent directories, as a new file renamed over any old one: a
// file hard-linked from another tree is replaced, never written through.
void ReplaceFile(const std::string& path, const std::string& text);

// The names of the entries of directory, sorted.
std::vector<std::string> NamesIn(const std::string& directory);

// A fresh directory under the system's temporary directory, removed with everything in it
// when the object goes out of scope.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& Path() const { return path; }
    // Path() + "/" + name.
    std::string File(const std::string& name) const;
    // ReplaceFile(File(name), text).
    void Write(const std::string& name, const std::string& text) const;
    // The whole content of File(name); empty when it is missing.
    std::string Read(const std::string& name) const;

private:
    std::string path;
};

// chdir into a directory for the scope of the object, back to the old directory afterwards.
class ScopedChdir {
public:
    explicit ScopedChdir(const std::string& directory);
    ~ScopedChdir();
    ScopedChdir(const ScopedChdir&) = delete;
    ScopedChdir& operator=(const ScopedChdir&) = delete;

private:
    std::string previous;
};

}  // namespace TestEnvironment
