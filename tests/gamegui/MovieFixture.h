#pragma once
// Shared by the movie tests: the font tests' GUI over a temporary directory, movie loading
// from text, and an actor that records the windows it is drawn with.

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "GG_FontTestSupport.h"
#include "gamegui/GG_Actor.h"
#include "gamegui/GG_File.h"
#include "gamegui/GG_Movie_impl.h"
#include "gamegui/GG_Script.h"
#include "gamegui/GameGUI_impl.h"

// Draws nothing; remembers every (t, dt) it was drawn with and the state of the last draw.
class RecordingActor : public GG_Actor {
public:
    explicit RecordingActor(const char* name, int playMode = GG_PLAYMODE_HANG) : GG_Actor(playMode, false) {
        setName(name);
    }
    int draw(const GG_ActorState& s, int t, int dt) override {
        windows.emplace_back(t, dt);
        state = s;
        return GG_OK;
    }
    void stop() override { ++stops; }
    bool hasStop() const override { return true; }

    std::vector<std::pair<int, int>> windows;
    GG_ActorState state;
    int stops = 0;
};

class MovieFixture : public ::testing::Test, public FontFixture {
protected:
    ~MovieFixture() override {
        for (GG_Movie* movie : movies) movie->release();
    }

    // Writes text as name in the temporary directory.
    void Write(const std::string& name, const std::string& text) { dir.Write(name, text); }

    // Loads the movie file name through the GUI: the code; the movie into out when given.
    int Load(const std::string& name, GG_Movie_impl** out = nullptr) {
        GG_Movie* movie = nullptr;
        int code = gui->loadMovie(name.c_str(), &movie);
        if (movie != nullptr) movies.push_back(movie);
        if (out != nullptr) *out = static_cast<GG_Movie_impl*>(movie);
        return code;
    }

    // Writes text as "movie.ggm" and loads it.
    int LoadText(const std::string& text, GG_Movie_impl** out = nullptr) {
        Write("movie.ggm", text);
        return Load("movie.ggm", out);
    }

    // A movie of the given actors (owned by it) with the script read from text.
    GG_Movie_impl* Build(const std::vector<GG_Actor*>& actors, const std::string& text) {
        GG_Movie_impl* movie = new GG_Movie_impl(*gui);
        movie->addRef();
        movies.push_back(movie);
        for (GG_Actor* actor : actors) movie->addActor(actor);
        Write("built.ggm", text);
        GG_File* file = GG_FileOpen("built.ggm", 4);
        EXPECT_NE(file, nullptr);
        EXPECT_EQ(movie->read(file), GG_OK) << text;
        file->close();
        return movie;
    }

    std::vector<GG_Movie*> movies;
};

// "GAMEGUIMOVIE 1.0" and a line end, then body.
inline std::string MovieText(const std::string& body) {
    return std::string("GAMEGUIMOVIE 1.0\n") + body;
}
