#pragma once
// A movie's animation: keyframe events in twelve tracks per script, the state record they
// evaluate into, and the tree of scripts (one per animated actor) that draws, hit-tests and
// picks a time window.

#include <memory>
#include <vector>

#include "gamegui/GG_Actor.h"

class GG_File;

// Event kinds, in track and state order.
enum {
    GG_EV_PLAY = 0,
    GG_EV_SETSPACING,
    GG_EV_PAUSE,
    GG_EV_MUTE,
    GG_EV_HIDE,
    GG_EV_SETPLAYMODE,
    GG_EV_SETTIMESCALE,
    GG_EV_SETPOS,
    GG_EV_SETROT,
    GG_EV_SETSCALE,
    GG_EV_SETCOLOR,
    GG_EV_SETVOLUME,
    GG_EV_COUNT
};

// What a script's tracks give its actor at one time; the defaults are the neutral state.
struct GG_ActorState {
    int play = 1;
    float spacing[2] = {0.0f, 0.0f};
    int pause = 0;
    int mute = 0;
    int hide = 0;
    int playMode = GG_PLAYMODE_TOEND;
    float timeScale = 1.0f;
    float pos[2] = {0.0f, 0.0f};
    float rot = 0.0f;  // degrees counter-clockwise
    float scale[2] = {1.0f, 1.0f};
    float color[4] = {1.0f, 1.0f, 1.0f, 1.0f};  // alpha, red, green, blue
    float volume = 1.0f;
};

// The state's value of one kind, as the kind's event class reads and writes it.
void* GG_StateField(GG_ActorState& state, int kind);

// A 2-D affine map in rows: x' = m[0]x + m[1]y + m[2], y' = m[3]x + m[4]y + m[5].
struct GG_Transform2D {
    float m[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};

    void apply(float x, float y, float* outX, float* outY) const;
    // this x translate(pos) x rotate(degrees) x scale(s), the transform a script draws in.
    GG_Transform2D placed(const float pos[2], float degrees, const float s[2]) const;
};

class GG_Event {
public:
    explicit GG_Event(int kind) : kind(kind) {}
    virtual ~GG_Event() = default;

    // The value text after the keyword (no ease): 0 or GG_ERR_FORMAT.
    virtual int parseValue(const char* text) = 0;
    // The whole line: time, keyword, value and ease when set. 0 or GG_ERR_FAIL.
    virtual int write(GG_File* file) const;
    virtual int valueSize() const = 0;
    virtual void getValue(void* out) const = 0;
    virtual void setValue(const void* in) = 0;
    // The value at time toward next (an event of the same kind), eased, into out.
    virtual void interpolate(int time, const GG_Event& next, void* out) const = 0;

    int getKind() const { return kind; }
    // The interpolation fraction at time toward next, with the ease applied.
    float fraction(int time, const GG_Event& next) const;
    // Stores an exponent of at least 1 in size (sign kept) and sets the flag; others are ignored.
    void setEase(float exponent);

    int time = 0;
    float ease = 1.0f;
    bool eased = false;

protected:
    // The value as it follows the keyword in a written line.
    virtual int writeValue(char* out, int n) const = 0;

private:
    int kind;
};

// The kind table.
int GG_EventKindFromName(const char* word);  // 0..11, or -1
const char* GG_EventKindName(int kind);      // null outside 0..11
GG_Event* GG_EventCreate(int kind);          // value 0, no ease; null outside 0..11
int GG_EventValueSize(int kind);             // bytes of the kind's value; 0 outside 0..11

class GG_Script {
public:
    // How deep child blocks may nest inside one another.
    static constexpr int MaxDepth = 32;

    GG_Script() = default;
    ~GG_Script();
    GG_Script(const GG_Script&) = delete;
    GG_Script& operator=(const GG_Script&) = delete;

    // The block after its SCRIPT line (or child line) up to END: 0 or a code.
    int read(GG_File* file, const std::vector<GG_Actor*>& actors, const GG_AppIdTable& ids);
    // SCRIPT (or the child line), children, events by kind, END; children of actors the
    // movie writer leaves out are left out with them. 0 or a code.
    int write(GG_File* file) const;
    // Draws the subtree for the window [time, time + dt] under the parent state.
    int eval(const GG_ActorState& parent, int time, int dt);
    // Every actor's stop, depth first.
    void stop();
    int hitTest(const GG_Transform2D& m, int time, int id, float x, float y);
    int pick(const GG_Transform2D& m, int time, int* id, float x, float y);
    // Every track's value at time into state (tracks before their first event leave it): 1.
    int evalTracks(int time, GG_ActorState* state) const;

    int getDuration() const { return duration; }
    int getStart() const { return start; }
    int getAppId() const { return appId; }
    GG_Actor* getActor() const { return actor; }
    const std::vector<std::unique_ptr<GG_Script>>& getChildren() const { return children; }
    const std::vector<std::unique_ptr<GG_Event>>& getTrack(int kind) const { return tracks[kind]; }

private:
    int readBlock(GG_File* file, const std::vector<GG_Actor*>& actors, const GG_AppIdTable& ids,
                  int depth);
    int readChild(GG_File* file, GG_Actor* childActor, const char* rest, int time,
                  const std::vector<GG_Actor*>& actors, const GG_AppIdTable& ids, int depth);
    int readEvent(int kind, const char* rest, int time);
    void insertEvent(std::unique_ptr<GG_Event> event);
    int writeBlock(GG_File* file, bool master) const;
    // m followed by the placement the tracks give at time.
    GG_Transform2D placedAt(const GG_Transform2D& m, int time) const;

    int appId = 0;
    int start = 0;
    int duration = 0;
    GG_Actor* actor = nullptr;
    std::vector<std::unique_ptr<GG_Event>> tracks[GG_EV_COUNT];
    std::vector<std::unique_ptr<GG_Script>> children;
};
