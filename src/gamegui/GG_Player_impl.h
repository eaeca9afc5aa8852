#pragma once
// A player shows one movie: it keeps a time, advances it by the caller's steps under its play
// mode (stop at the end, hold, loop), draws the master script for each step's window scaled
// to its viewport, and converts pixels to GUI units for hit tests and picks.

#include <vector>

#include "gamegui/GG_Script.h"
#include "gamegui/GameGUI.h"

class GG_Movie_impl;
class GG_Player_impl;

// Players that remove themselves when their count reaches 0.
using GG_PlayerList = std::vector<GG_Player_impl*>;

class GG_Player_impl : public GG_Player {
public:
    // Holds one count on movie (may be null); time 0, TOEND, scale (1, 1).
    GG_Player_impl(GG_Movie_impl* movie, const GG_Viewport& viewport, GG_PlayerList* owner = nullptr);
    ~GG_Player_impl() override;  // releases the movie

    int addRef() override;
    int release() override;
    GG_Movie* getMovie() override;
    int getDuration() override { return duration; }
    int play(int dt) override;
    void stop() override;
    int getTime() override { return time; }
    int setTime(int ms) override;
    int setScale(float x, float y) override;
    int getScale(float out[2]) override;
    int getPlayMode() override { return playMode; }
    int setPlayMode(int mode) override;
    int hitTestPixel(int px, int py, int applicationId) override;
    int hitTest(int applicationId, float x, float y) override;
    int pickPixel(int px, int py, int* applicationId) override;
    int pick(int* applicationId, float x, float y) override;

    // GUI units of a pixel counted from the viewport's top left: false without a movie or
    // for an empty viewport.
    bool pixelToGui(int px, int py, float* x, float* y) const;

private:
    // The time hit tests and picks look at: false in TOEND after the end.
    bool queryTime(int* t) const;
    // Moves the time back by a negative step: clamped at 0, wrapped in LOOP.
    void stepBack(int dt);

    int count = 0;
    GG_PlayerList* owner;
    GG_Movie_impl* movie;
    int playMode = GG_PLAYMODE_TOEND;
    int duration;
    int time = 0;
    GG_Viewport viewport;
    GG_ActorState root;
};
