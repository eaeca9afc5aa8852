#pragma once
// Program directories for tests that run game code in this process: a temporary directory made
// PROGDIR (optionally with data/, a runnable tree, or as the working directory), and the guard of
// KESTRUNE_PROGDIR it rests on.

#include <optional>
#include <string>

#include "support/TestEnvironment.h"

namespace TestEnvironment {

// Makes target a runnable tree like the build's: kestrune, data/ and the music folders beside it
// (hard links where the file system allows, else copies), without the files a run writes there
// (config.txt, files-used.txt, PlayerData/ and the like).
void LinkRunnableTree(const std::string& target);

// Remembers KESTRUNE_PROGDIR (set or not) and puts it back, with ProgDir's cache forgotten, when
// the object goes out of scope.
class ProgDirVariable {
public:
    ProgDirVariable();
    ~ProgDirVariable();
    ProgDirVariable(const ProgDirVariable&) = delete;
    ProgDirVariable& operator=(const ProgDirVariable&) = delete;

    // Sets KESTRUNE_PROGDIR to value; ProgDir reads it again at its next call.
    void Set(const std::string& value) const;
    // Unsets it; ProgDir falls back to the executable's directory at its next call.
    void Unset() const;

private:
    bool wasSet;
    std::string previous;
};

// A fresh temporary directory that is PROGDIR while the object lives. Afterwards the previous
// KESTRUNE_PROGDIR and working directory come back and the directory is removed.
class ProgramDirectory : public TempDir {
public:
    // What the directory holds and whether it is the working directory; flags or-ed together.
    enum Option : unsigned {
        Empty = 0,
        WithData = 1,          // an empty data/ subdirectory
        RunnableTree = 2,      // a runnable tree of the build (LinkRunnableTree)
        WorkingDirectory = 4,  // the working directory while the object lives
    };
    explicit ProgramDirectory(unsigned options = Empty);

private:
    ProgDirVariable variable;
    std::optional<ScopedChdir> inside;
};

}  // namespace TestEnvironment
