#pragma once
// A movie: its actors in file order, the application-ID table of its included headers and
// the master script; read from and written to ".ggm" text in one pass.

#include <memory>
#include <vector>

#include "gamegui/GG_Actor.h"
#include "gamegui/GameGUI.h"

class GameGUI_impl;
class GG_File;
class GG_Script;

class GG_Movie_impl : public GG_Movie {
public:
    static constexpr const char* Header = "GAMEGUIMOVIE 1.0";
    // The most application IDs the included headers of one movie may define.
    static constexpr int MaxIds = 4096;

    // An empty movie of gui (count 0); it keeps a plain pointer to the GUI.
    explicit GG_Movie_impl(GameGUI_impl& gui);
    // Deletes the script and the actors (which release their fonts, textures and movies).
    ~GG_Movie_impl() override;

    int addRef() override;
    int release() override;
    int getDuration() override { return duration; }
    int getPlayMode() override { return playMode; }
    int setPlayMode(int mode) override;
    int setActorText(int applicationId, const char* text) override;

    // Reads ".ggm" text up to the end of the file: GG_OK or the first failure's code.
    int read(GG_File* file);
    // The header, every kept actor's block and the master script: GG_OK or a code.
    int write(GG_File* file) const;
    // The duration and every actor with its duration, as log lines.
    void logStats() const;

    // Each hands the call to the master script; 0 without one.
    int runScript(const GG_ActorState& state, int time, int dt);
    void stop();
    int hitTest(const GG_Transform2D& m, int time, int id, float x, float y);
    int pick(const GG_Transform2D& m, int time, int* id, float x, float y);

    // Appends an actor built in code (owned from then on), as a block read from a file
    // would be; a script read afterwards can animate it.
    void addActor(GG_Actor* actor) { actors.push_back(actor); }
    // The first actor (top level in file order, each before its nested movie's) with the ID.
    GG_Actor* findById(int id) const;
    const std::vector<GG_Actor*>& getActors() const { return actors; }
    const GG_AppIdTable& getIds() const { return ids; }
    const GG_Script* getScript() const { return script.get(); }

private:
    int readLine(char* line, GG_File* file);
    int readInclude(const char* rest);
    int readActor(const char* kind, const char* rest, const char* line, GG_File* file);
    int readActorId(GG_Actor* actor, const char* rest);
    int readScript(GG_File* file);
    GG_Actor* makeActor(const char* kind);

    GameGUI_impl& gui;
    GG_AppPointers appPointers;
    int count = 0;
    int playMode = GG_PLAYMODE_TOEND;
    std::unique_ptr<GG_Script> script;
    std::vector<GG_Actor*> actors;  // owned
    GG_AppIdTable ids;
    int duration = 0;
};
