#pragma once
// A GG_Player that draws nothing: it counts its references and records every play call into a
// shared log, so tests can see which movies the overlay advanced, by how much and in what order.

#include <memory>
#include <string>
#include <vector>

#include "gamegui/GameGUI.h"

namespace OverlayTest {

struct PlayCall {
    std::string name;
    int dt;
};

class FakePlayer : public GG_Player {
public:
    FakePlayer(std::string name, std::vector<PlayCall>* log) : name(std::move(name)), log(log) {}
    ~FakePlayer() override = default;

    int addRef() override { return ++count; }
    // Never deletes: the test's pool owns the player, so released() can be checked afterwards.
    int release() override { return --count; }
    GG_Movie* getMovie() override { return nullptr; }
    int getDuration() override { return 1000; }
    int play(int dt) override {
        if (log != nullptr) log->push_back({name, dt});
        return playResult;
    }
    void stop() override {}
    int getTime() override { return 0; }
    int setTime(int) override { return GG_OK; }
    int setScale(float, float) override { return GG_OK; }
    int getScale(float out[2]) override {
        out[0] = out[1] = 1.0f;
        return GG_OK;
    }
    int getPlayMode() override { return playMode; }
    int setPlayMode(int mode) override {
        if (static_cast<unsigned>(mode) > GG_PLAYMODE_LOOP) return GG_ERR_BADARG;
        playMode = mode;
        return GG_OK;
    }
    int hitTestPixel(int, int, int) override { return 0; }
    int hitTest(int, float, float) override { return 0; }
    int pickPixel(int, int, int*) override { return 0; }
    int pick(int*, float, float) override { return 0; }

    bool released() const { return count <= 0; }

    std::string name;
    int count = 1;
    int playMode = GG_PLAYMODE_LOOP;
    int playResult = 0;

private:
    std::vector<PlayCall>* log;
};

// Fake players owned by the test.
class PlayerPool {
public:
    FakePlayer* Make(const std::string& name, std::vector<PlayCall>* log = nullptr) {
        players.push_back(std::make_unique<FakePlayer>(name, log));
        return players.back().get();
    }

private:
    std::vector<std::unique_ptr<FakePlayer>> players;
};

}  // namespace OverlayTest
