/*
 * Runs the real game as a child process in a program tree of its own and drives it from outside.
 * Settings, files and environment are prepared first, then Start forks and executes the game once;
 * the Wait methods poll for its window, its files or its end, and input goes through xdotool. The
 * process id, the ended flag and the exit status are shared state: IsRunning collects the child's
 * status, and the waiting methods build on it.
 */
#include "support/GameRunner.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "core/Timer.h"
#include "support/ProgramDirectory.h"

extern char** environ;

namespace fs = std::filesystem;

namespace TestEnvironment {
namespace {

// A file that cannot be opened reads as an empty string.
std::string Slurp(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream content;
    content << in.rdbuf();
    return content.str();
}

// Runs a program and returns its stdout (trailing line feeds cut).
std::string Capture(const std::vector<std::string>& args) {
    // Each argument goes into single quotes so the shell passes it on unchanged. A quote inside
    // closes the string, adds an escaped quote and opens it again: it's becomes 'it'\''s'.
    std::string command;
    for (const std::string& arg : args) {
        command += "'";
        for (char c : arg) command += c == '\'' ? std::string("'\\''") : std::string(1, c);
        command += "' ";
    }
    // Error text is discarded, so a failing command shows only as empty or partial output.
    command += "2>/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return "";
    std::string output;
    char buffer[256];
    while (fgets(buffer, sizeof buffer, pipe) != nullptr) output += buffer;
    pclose(pipe);
    while (!output.empty() && output.back() == '\n') output.pop_back();
    return output;
}

// Without a line feed find returns npos, and substr then takes the whole text.
std::string FirstLine(const std::string& text) { return text.substr(0, text.find('\n')); }

}  // namespace

GameRunner::GameRunner() {
    // Together with the process id the count keeps window classes apart, both between runners in
    // one test process and between test processes running at once.
    static int runnerCount = 0;
    progDir = root.File("prog");
    outputFile = root.File("output.txt");
    LinkRunnableTree(progDir);
    SetEnv("SDL_AUDIODRIVER", "dummy");
    // SDL 1.2 windows carry no _NET_WM_PID, and every game window has the same title: a class of
    // its own is what tells this runner's window from any other on the display.
    windowClass = "kestrune-test-" + std::to_string(getpid()) + "-" + std::to_string(++runnerCount);
    SetEnv("SDL_VIDEO_X11_WMCLASS", windowClass);
}

// A game still running is killed and then waited for, so no zombie is left behind.
GameRunner::~GameRunner() {
    if (IsRunning()) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }
}

std::string GameRunner::File(const std::string& relative) const { return progDir + "/" + relative; }

void GameRunner::WriteFile(const std::string& relative, const std::string& text) const {
    ReplaceFile(File(relative), text);
}

std::string GameRunner::ReadFile(const std::string& relative) const { return Slurp(File(relative)); }

bool GameRunner::FileExists(const std::string& relative) const { return fs::exists(File(relative)); }

void GameRunner::Remove(const std::string& relative) const { fs::remove_all(File(relative)); }

void GameRunner::SetEnv(const std::string& name, const std::string& value) {
    // Setting a name cancels an earlier UnsetEnv of it.
    unsetNames.erase(std::remove(unsetNames.begin(), unsetNames.end(), name), unsetNames.end());
    for (std::string& entry : environment) {
        // The = is part of the comparison, so a name does not match a longer one that begins with
        // it.
        if (entry.compare(0, name.size() + 1, name + "=") == 0) {
            entry = name + "=" + value;
            return;
        }
    }
    environment.push_back(name + "=" + value);
}

void GameRunner::UnsetEnv(const std::string& name) {
    environment.erase(std::remove_if(environment.begin(), environment.end(),
                                     [&name](const std::string& entry) { return entry.rfind(name + "=", 0) == 0; }),
                      environment.end());
    unsetNames.push_back(name);
}

void GameRunner::Start(const std::vector<std::string>& settings) {
    // pid stays set after the game has ended, so a second Start throws then too.
    if (pid > 0) throw std::logic_error("GameRunner::Start: the game already runs; one run per runner");
    // getenv takes the first match, so inherited entries this runner sets are left out.
    std::vector<std::string> env = environment;
    env.push_back("KESTRUNE_PROGDIR=" + progDir);
    auto setHere = [&env](const std::string& entry) {
        // Keeps the = with the name, for the same exact match as in SetEnv.
        std::string name = entry.substr(0, entry.find('=') + 1);
        for (const std::string& own : env)
            if (own.compare(0, name.size(), name) == 0) return true;
        return false;
    };
    auto unsetHere = [this](const std::string& entry) {
        for (const std::string& name : unsetNames)
            if (entry.rfind(name + "=", 0) == 0) return true;
        return false;
    };
    for (char** e = environ; *e != nullptr; ++e) {
        std::string entry = *e;
        if (!setHere(entry) && !unsetHere(entry)) env.push_back(entry);
    }
    std::string program = progDir + "/kestrune";
    std::vector<std::string> args = {program, "SaveFramePPM=" + FirstFramePath()};
    args.insert(args.end(), settings.begin(), settings.end());

    // These arrays point into args and env, which must not change from here on. They are built
    // before the fork so that the child need not allocate, and execve needs the null at the end of
    // each.
    std::vector<char*> argv, envp;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    for (std::string& entry : env) envp.push_back(entry.data());
    envp.push_back(nullptr);

    // Empties the stdio buffers so the child does not inherit a copy of unwritten output.
    fflush(nullptr);
    pid = fork();
    if (pid < 0) throw std::runtime_error("fork failed");
    // The child leaves by _exit when something fails, so none of the test program's exit handlers
    // run in it. The codes 125, 126 and 127 then arrive as the game's exit status.
    if (pid == 0) {
        int out = open(outputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (out >= 0) {
            dup2(out, STDOUT_FILENO);
            dup2(out, STDERR_FILENO);
        }
        if (chdir("/") != 0) _exit(126);  // the game must find its tree by KESTRUNE_PROGDIR alone
        // A negative fileSizeLimit leaves the inherited limit as it is.
        if (fileSizeLimit >= 0) {
            struct rlimit limit;
            getrlimit(RLIMIT_FSIZE, &limit);
            limit.rlim_cur = static_cast<rlim_t>(fileSizeLimit);
            if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(125);
            signal(SIGXFSZ, SIG_DFL);  // an ignored signal would stay ignored through exec
        }
        execve(program.c_str(), argv.data(), envp.data());
        _exit(127);
    }
}

bool GameRunner::StartAndWaitForFirstFrame(const std::vector<std::string>& settings) {
    Start(settings);
    // The window comes first because WaitForWindow stores the id that Focus needs.
    if (!WaitForWindow() || !WaitForFirstFrame()) return false;
    Focus();
    return true;
}

bool GameRunner::IsRunning() {
    // A child's status can be collected only once, so after the end the stored result stands and
    // waitpid is not called again.
    if (pid <= 0 || ended) return false;
    int status;
    pid_t result = waitpid(pid, &status, WNOHANG);
    if (result == 0) return true;
    ended = true;
    if (result != pid) {
        exitStatus = -1;
    } else {
        // Death by a signal is reported as the shell does, as 128 plus its number: SIGKILL, 9,
        // gives 137.
        exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    return false;
}

bool GameRunner::WaitForWindow(int timeoutMs) {
    int end = Timer::GetTicks() + timeoutMs;
    while (Timer::GetTicks() < end) {
        if (!IsRunning()) return false;
        // The class is a pattern to xdotool; without ^ and $ a class ending in -1 would also find
        // one ending in -12.
        std::string found = FirstLine(RunXdotool({"search", "--onlyvisible", "--classname", "^" + windowClass + "$"}));
        if (!found.empty()) {
            windowId = found;
            return true;
        }
        Timer::Sleep(100);
    }
    return false;
}

bool GameRunner::WaitForFile(const std::string& path, int timeoutMs) {
    // An absolute path is used as it is, any other is taken below the program directory.
    const fs::path file = !path.empty() && path[0] == '/' ? fs::path(path) : fs::path(File(path));
    std::uintmax_t lastSize = 0;
    bool seen = false;
    for (int end = Timer::GetTicks() + timeoutMs; Timer::GetTicks() <= end; Timer::Sleep(50)) {
        std::error_code error;
        std::uintmax_t size = fs::file_size(file, error);
        // A file counts as finished when it is not empty and has the same size in two successive
        // looks, 50 ms apart, so one still growing is not taken too early.
        if (!error && seen && size == lastSize && size > 0) return true;
        seen = !error;
        lastSize = size;
        // Gives up early only while the file is missing: one that exists is still followed to a
        // steady size after the game has ended.
        if (!seen && !IsRunning()) return false;
    }
    return false;
}

bool GameRunner::WaitForFirstFrame(int timeoutMs) { return WaitForFile(FirstFramePath(), timeoutMs); }

std::string GameRunner::FirstFramePath() const { return root.File("first-frame.ppm"); }

std::string GameRunner::WindowTitle() const { return RunXdotool({"getwindowname", windowId}); }

void GameRunner::Focus() const {
    // --sync waits until the focus has changed, so keys sent next do not go to another window.
    RunXdotool({"windowfocus", "--sync", windowId});
    RunXdotool({"mousemove", "--window", windowId, "10", "10"});
}

void GameRunner::SendKeys(const std::vector<std::string>& keys, int delayMs) const {
    std::vector<std::string> args = {"key", "--delay", std::to_string(delayMs)};
    args.insert(args.end(), keys.begin(), keys.end());
    RunXdotool(args);
}

void GameRunner::KeyDown(const std::string& key) const { RunXdotool({"keydown", key}); }
void GameRunner::KeyUp(const std::string& key) const { RunXdotool({"keyup", key}); }

// In short pieces with a pause after each: the game keeps at most 19 typed keys until its next
// tick, which a loaded machine may not run while a long text is typed.
void GameRunner::TypeText(const std::string& text, int delayMs) const {
    // 8 stays well below the 19 keys the game holds: 20 characters go out as 8, 8 and 4. The --
    // keeps a piece that starts with a dash from being read as an option.
    const size_t piece = 8;
    for (size_t start = 0; start < text.size(); start += piece) {
        RunXdotool({"type", "--delay", std::to_string(delayMs), "--", text.substr(start, piece)});
        Timer::Sleep(200);
    }
}

// Returns once the keys are sent; a caller has to wait for the command's effect itself.
void GameRunner::RunConsoleCommand(const std::string& command) const {
    TypeText(command);
    SendKeys({"Return"});
}

void GameRunner::Quit() const {
    // The check matters because kill with 0 or a negative id signals whole groups of processes.
    if (pid > 0) kill(pid, SIGTERM);
}

int GameRunner::WaitForExit(int timeoutMs) {
    int end = Timer::GetTicks() + timeoutMs;
    while (IsRunning()) {
        // A game that outlasts the timeout is killed and collected here, and marked as ended so
        // the destructor leaves it alone. The caller sees -1.
        if (Timer::GetTicks() > end) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
            ended = true;
            exitStatus = -1;
            return -1;
        }
        Timer::Sleep(10);
    }
    return exitStatus;
}

int GameRunner::QuitAndWait(int timeoutMs) {
    Quit();
    return WaitForExit(timeoutMs);
}

// Standard output and error share this file, which can be read while the game still runs.
std::string GameRunner::Output() const { return Slurp(outputFile); }

std::string GameRunner::RunXdotool(const std::vector<std::string>& args) const {
    std::vector<std::string> command = {"xdotool"};
    command.insert(command.end(), args.begin(), args.end());
    return Capture(command);
}

}  // namespace TestEnvironment
