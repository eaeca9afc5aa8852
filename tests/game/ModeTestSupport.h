#pragma once
// What the mode tests share: handlers that write what is asked of them into one log, registered
// for the modes a test names, with every player idle and one player before and after each test.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/GameLoop.h"
#include "core/Input.h"
#include "game/UI.h"
#include "game/UIMenu.h"

namespace ModeTest {

// Each call as "<what> <mode>" with the current player and the arguments: "open 5 p0 t100",
// "close 5 p0", "update 5 p0", "action 5 p0 i2 a1", "loaded 5", "cleared 5".
inline std::vector<std::string>& Log() {
    static std::vector<std::string> log;
    return log;
}

class LoggingHandler : public UI::ModeHandler {
public:
    explicit LoggingHandler(int mode) : mode(mode) {}
    void Open(int time) override { Note("open", " t" + std::to_string(time)); }
    void Close() override { Note("close"); }
    void MountainLoaded() override { Log().push_back("loaded " + std::to_string(mode)); }
    void MountainCleared() override { Log().push_back("cleared " + std::to_string(mode)); }
    void Update(const InputSample&) override { Note("update"); }
    void MenuAction(int item, int action, int) override {
        Note("action", " i" + std::to_string(item) + " a" + std::to_string(action));
    }

private:
    void Note(const char* what, const std::string& rest = "") {
        Log().push_back(std::string(what) + " " + std::to_string(mode) + " p" + std::to_string(GetCurrentPlayer()) + rest);
    }
    int mode;
};

// Handlers for modes, registered in place of any others; every player idle with an empty menu.
class Modes {
public:
    explicit Modes(const std::vector<int>& modes) {
        IdleWithoutHandlers();
        for (int mode : modes) {
            handlers.push_back(std::make_unique<LoggingHandler>(mode));
            UI::RegisterModeHandler(mode, handlers.back().get());
        }
        Log().clear();
    }
    ~Modes() {
        IdleWithoutHandlers();
        SetPlayerCount(1);
        SetCurrentPlayer(0);
    }
    Modes(const Modes&) = delete;
    Modes& operator=(const Modes&) = delete;

    // Puts the players in these modes without a log entry.
    static void Put(const std::vector<int>& modes) {
        for (size_t player = 0; player < modes.size(); ++player) {
            UI::SetModeForPlayer(modes[player], 0, static_cast<int>(player));
        }
        Log().clear();
    }

private:
    static void IdleWithoutHandlers() {
        UI::ClearModeHandlers();
        for (int player = 0; player < UI::MaxPlayers; ++player) UI::SetModeForPlayer(UI::ModeIdle, 0, player);
    }
    std::vector<std::unique_ptr<LoggingHandler>> handlers;
};

}  // namespace ModeTest
