#pragma once
// Runs the real game for end-to-end tests: a temporary copy of the runnable tree (kestrune,
// data/ and the music folders) as its program directory, settings on the command line, files
// such as startup.lua placed beforehand, the window found and focused, keys sent through
// xdotool, a quit by SIGTERM (SDL's quit event) and the exit status and output read back.
//
// Tests that send keys carry the `e2e` label, which serialises them on the keyboard lock.

#include <sys/types.h>

#include <string>
#include <vector>

#include "support/TestEnvironment.h"

namespace TestEnvironment {

class GameRunner {
public:
    // Makes a runnable tree (LinkRunnableTree, support/ProgramDirectory.h) in a fresh temporary
    // directory.
    GameRunner();
    // Kills the game if it still runs; removes the copy.
    ~GameRunner();
    GameRunner(const GameRunner&) = delete;
    GameRunner& operator=(const GameRunner&) = delete;

    // The copy's program directory (KESTRUNE_PROGDIR of the game).
    const std::string& ProgDir() const { return progDir; }
    // ProgDir() + "/" + relative.
    std::string File(const std::string& relative) const;
    // Writes a file of the tree, such as "startup.lua" or "config.txt", creating directories. The
    // file is replaced, so one linked from the build tree is left as it was there.
    void WriteFile(const std::string& relative, const std::string& text) const;
    // The whole content of a file of the tree; empty when it is missing.
    std::string ReadFile(const std::string& relative) const;
    bool FileExists(const std::string& relative) const;
    // Removes a file or a directory of the tree with everything in it.
    void Remove(const std::string& relative) const;
    // An environment variable for the game (SDL_AUDIODRIVER is "dummy" unless set here).
    void SetEnv(const std::string& name, const std::string& value);
    // Leaves a variable out of the game's environment, inherited or set here (DISPLAY, say).
    void UnsetEnv(const std::string& name);
    // Runs the game under a file-size limit (RLIMIT_FSIZE, as `ulimit -f` sets it) of bytes.
    void SetFileSizeLimit(long bytes) { fileSizeLimit = bytes; }

    // Starts kestrune with the settings as its arguments ("Name=value" or a bare "Name"),
    // after a first "SaveFramePPM" that marks the first frame drawn (see WaitForFirstFrame).
    void Start(const std::vector<std::string>& settings);
    // Start, WaitForWindow, WaitForFirstFrame and Focus: the game is in its main loop and takes
    // keys. False (the reason in Output()) when one of them failed.
    bool StartAndWaitForFirstFrame(const std::vector<std::string>& settings);
    pid_t Pid() const { return pid; }
    // True while the game process has not ended.
    bool IsRunning();

    // Waits for the game's X window; false on timeout or when the game ended first.
    bool WaitForWindow(int timeoutMs = 20000);
    // The window's id as xdotool gives it (after WaitForWindow).
    const std::string& WindowId() const { return windowId; }
    // The window's title.
    std::string WindowTitle() const;
    // Waits until the file (relative to ProgDir() unless absolute) exists, is not empty and
    // has stopped growing; false on timeout or when the game ended first.
    bool WaitForFile(const std::string& path, int timeoutMs = 10000);
    // Waits until the main loop has drawn its first frame (start-up and its modal movies are
    // over, keys now reach the game a tick at a time); false on timeout or when the game ended.
    // Settings that name their own "SaveFramePPM" replace the marker, and this then times out.
    bool WaitForFirstFrame(int timeoutMs = 30000);
    // The first frame as a binary PPM (after WaitForFirstFrame).
    std::string FirstFramePath() const;
    // Gives the window the keyboard focus.
    void Focus() const;
    // Presses and releases each key (xdotool key names: "Escape", "Return", "F11", "a").
    void SendKeys(const std::vector<std::string>& keys, int delayMs = 60) const;
    // Holds a key down or lets it go.
    void KeyDown(const std::string& key) const;
    void KeyUp(const std::string& key) const;
    // Types text character by character, in pieces the game's typed-key buffer always takes.
    void TypeText(const std::string& text, int delayMs = 60) const;

    // Types a Lua statement and Return into the open console.
    void RunConsoleCommand(const std::string& command) const;

    // Asks the game to quit the way a window manager or `kill` does: SIGTERM.
    void Quit() const;
    // Waits for the game to end and returns its exit status; a signal death gives 128 + signal;
    // on timeout the game is killed and -1 returned.
    int WaitForExit(int timeoutMs = 20000);
    // Quit, then WaitForExit.
    int QuitAndWait(int timeoutMs = 20000);

    // Everything the game wrote to stdout and stderr so far.
    std::string Output() const;

private:
    std::string RunXdotool(const std::vector<std::string>& args) const;

    TempDir root;
    std::string progDir;
    std::string outputFile;
    std::vector<std::string> environment;
    std::vector<std::string> unsetNames;
    long fileSizeLimit = -1;  // none
    std::string windowClass;  // the X class of this runner's game window
    std::string windowId;
    pid_t pid = -1;
    bool ended = false;
    int exitStatus = -1;
};

}  // namespace TestEnvironment
