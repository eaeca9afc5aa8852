/*
 * Reads a movie script into a tree of blocks, draws it for a window of time, answers hit tests and
 * picks, and writes it back as text. Each block has an actor (the master has none), child blocks
 * and one track per event kind, sorted by time. Times inside a block count from its own start, so
 * each step down the tree subtracts the child's start. eval takes the state from the tracks,
 * merges in the parent's and draws the actor before the children; hitTest and pick follow the same
 * placement in plain arithmetic and ask the children first.
 */
#include "gamegui/GG_Script.h"

#include <GL/gl.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <type_traits>

#include "gamegui/GG_File.h"
#include "gamegui/GG_Text.h"

namespace {

// The kind is the index here, so the order must match the GG_EV_ constants; reading and writing
// both use these words.
const char* const KindNames[GG_EV_COUNT] = {
    "PLAY", "SETSPACING", "PAUSE", "MUTE", "HIDE", "SETPLAYMODE",
    "SETTIMESCALE", "SETPOS", "SETROT", "SETSCALE", "SETCOLOR", "SETVOLUME",
};

// A float as an int, truncated toward zero once clamped into the int range.
int ClampedInt(float value) {
    // INT_MAX has no exact float, so the bound is 2^31 itself. Casting a value outside the int
    // range would be undefined.
    if (value >= 2147483648.0f) return INT_MAX;
    // Written as a negated comparison so that NaN also ends up here and never reaches the cast.
    if (!(value > -2147483648.0f)) return INT_MIN;
    return static_cast<int>(value);
}

// An event whose value is N numbers of type T, interpolated per component.
template <typename T, int N>
class GG_ValueEvent : public GG_Event {
public:
    using GG_Event::GG_Event;

    // N numbers; an integer beyond the range of an int is a bad value.
    int parseValue(const char* text) override {
        // Text after the last number is left alone, which lets an ease such as "^2" follow the
        // value.
        const char* p = text;
        for (int i = 0; i < N; ++i) {
            char* end = nullptr;
            if constexpr (std::is_integral<T>::value) {
                long number = strtol(p, &end, 10);
                if (number < INT_MIN || number > INT_MAX) return GG_ERR_FORMAT;
                value[i] = static_cast<T>(number);
            } else {
                value[i] = strtof(p, &end);
            }
            // strtol and strtof leave end at p when they find no number, so a value with too few
            // numbers is refused.
            if (end == p) return GG_ERR_FORMAT;
            p = end;
        }
        return GG_OK;
    }
    int valueSize() const override { return static_cast<int>(sizeof value); }
    void getValue(void* out) const override { memcpy(out, value, sizeof value); }
    void setValue(const void* in) override { memcpy(value, in, sizeof value); }
    void interpolate(int t, const GG_Event& next, void* out) const override {
        float x = fraction(t, next);
        // next must be of the same kind as this event, since getValue copies its whole value into
        // this array.
        T to[N];
        next.getValue(to);
        T result[N];
        for (int i = 0; i < N; ++i) {
            // From 10 to 20 at x 0.25 this is 7.5 + 5 = 12.5, kept as 12.5 by a float event and
            // cut to 12 by an integer one.
            float mixed = static_cast<float>(value[i]) * (1.0f - x) + static_cast<float>(to[i]) * x;
            if constexpr (std::is_integral<T>::value) {
                result[i] = ClampedInt(mixed);
            } else {
                result[i] = mixed;
            }
        }
        memcpy(out, result, sizeof result);
    }

protected:
    int writeValue(char* out, int n) const override {
        int used = 0;
        // snprintf returns the length it wanted to write, so used can pass n; the loop then ends
        // and the last line reports the failure.
        for (int i = 0; i < N && used < n; ++i) {
            const char* separator = i == 0 ? "" : " ";
            if (std::is_integral<T>::value) {
                used += snprintf(out + used, n - used, "%s%d", separator, static_cast<int>(value[i]));
            } else {
                used += snprintf(out + used, n - used, "%s%f", separator, static_cast<double>(value[i]));
            }
        }
        return used < n ? GG_OK : GG_ERR_FAIL;
    }

    T value[N] = {};
};

class GG_fEvent : public GG_ValueEvent<float, 1> {
    using GG_ValueEvent::GG_ValueEvent;
};

class GG_2dvEvent : public GG_ValueEvent<float, 2> {
    using GG_ValueEvent::GG_ValueEvent;
};

class GG_ColorEvent : public GG_ValueEvent<float, 4> {
    using GG_ValueEvent::GG_ValueEvent;
};

// An integer, or for SETPLAYMODE one of the mode words standing alone.
class GG_iEvent : public GG_ValueEvent<int, 1> {
public:
    using GG_ValueEvent::GG_ValueEvent;

    int parseValue(const char* text) override {
        // Any other kind, or text that is no mode word, gives -1 here and is read as a number.
        int mode = getKind() == GG_EV_SETPLAYMODE ? GG_PlayModeFromName(text) : -1;
        if (mode < 0) return GG_ValueEvent::parseValue(text);
        value[0] = mode;
        return GG_OK;
    }
};

// A flag: holds its value up to the next event.
class GG_bEvent : public GG_ValueEvent<int, 1> {
public:
    using GG_ValueEvent::GG_ValueEvent;

    // Blending would break a flag: from 1 toward 0 it would give 0.99 just after the event, cut to
    // 0.
    void interpolate(int, const GG_Event&, void* out) const override { getValue(out); }
};

// The first event of the track that lies after time (the track is sorted by time).
std::vector<std::unique_ptr<GG_Event>>::const_iterator FirstAfter(
    const std::vector<std::unique_ptr<GG_Event>>& track, int time) {
    // An event at exactly time counts as passed. With events at 0, 100, 100 and 200, time 100
    // gives the one at 200, and the later of the two at 100 is the last that applies.
    return std::upper_bound(track.begin(), track.end(), time,
                            [](int t, const std::unique_ptr<GG_Event>& e) { return t < e->time; });
}

// The state tracks give at time under a parent: flags and colour inherited, the rest local.
void CombineWithParent(GG_ActorState& s, const GG_ActorState& parent) {
    // Position, rotation and scale are not merged here because the nested matrices already combine
    // them. Colours multiply: 0.5 under a parent's 0.5 gives 0.25.
    if (parent.play == 0) s.play = 0;
    if (parent.pause != 0) s.pause = 1;
    if (parent.mute != 0) s.mute = 1;
    if (parent.hide != 0) s.hide = 1;
    s.timeScale *= parent.timeScale;
    for (int i = 0; i < 4; ++i) s.color[i] *= parent.color[i];
}

// Asks each child alive at time, with its own local time, until one answers non-zero.
template <typename Ask>
int AskChildren(const std::vector<std::unique_ptr<GG_Script>>& children, int time, Ask ask) {
    for (const auto& child : children) {
        // Both ends count as alive: a child with start 100 and duration 50 is asked from 100 to
        // 150.
        if (child->getStart() > time || time > child->getStart() + child->getDuration()) continue;
        int answer = ask(*child, time - child->getStart());
        if (answer != 0) return answer;
    }
    return 0;
}

}  // namespace

// Events write their value straight through this pointer, so each field must have the type and
// size of the event class GG_EventCreate makes for that kind.
void* GG_StateField(GG_ActorState& s, int kind) {
    switch (kind) {
    case GG_EV_PLAY: return &s.play;
    case GG_EV_SETSPACING: return s.spacing;
    case GG_EV_PAUSE: return &s.pause;
    case GG_EV_MUTE: return &s.mute;
    case GG_EV_HIDE: return &s.hide;
    case GG_EV_SETPLAYMODE: return &s.playMode;
    case GG_EV_SETTIMESCALE: return &s.timeScale;
    case GG_EV_SETPOS: return s.pos;
    case GG_EV_SETROT: return &s.rot;
    case GG_EV_SETSCALE: return s.scale;
    case GG_EV_SETCOLOR: return s.color;
    case GG_EV_SETVOLUME: return &s.volume;
    default: return nullptr;
    }
}

// m holds two rows of three, the third number of each row being the translation.
void GG_Transform2D::apply(float x, float y, float* outX, float* outY) const {
    *outX = m[0] * x + m[1] * y + m[2];
    *outY = m[3] * x + m[4] * y + m[5];
}

// The local map is applied to a point before this one. With position (1, 0), 90 degrees and scale
// (2, 1), the point (1, 0) is scaled to (2, 0), turned to (0, 2) and moved to (1, 2).
GG_Transform2D GG_Transform2D::placed(const float pos[2], float degrees, const float s[2]) const {
    float radians = degrees * 3.14159265358979f / 180.0f;
    float c = cosf(radians), sn = sinf(radians);
    // translate x rotate x scale as one affine map
    const float local[6] = {c * s[0], -sn * s[1], pos[0], sn * s[0], c * s[1], pos[1]};
    GG_Transform2D out;
    for (int row = 0; row < 2; ++row) {
        const float* a = m + row * 3;
        float* o = out.m + row * 3;
        o[0] = a[0] * local[0] + a[1] * local[3];
        o[1] = a[0] * local[1] + a[1] * local[4];
        // The unwritten third row of both maps is 0 0 1, so only this column adds the outer
        // translation.
        o[2] = a[0] * local[2] + a[1] * local[5] + a[2];
    }
    return out;
}

int GG_Event::write(GG_File* file) const {
    char value[GG_Actor::MaxLine + 1];
    // A value too long for the buffer fails the write instead of leaving a cut line in the file.
    if (writeValue(value, sizeof value) != GG_OK) return GG_ERR_FAIL;
    char eased[64] = "";
    if (this->eased) snprintf(eased, sizeof eased, " ^%f", static_cast<double>(ease));
    return GG_WriteMovieLine(file, "%d %s %s%s\n", time, KindNames[kind], value, eased) ? GG_OK : GG_ERR_FAIL;
}

float GG_Event::fraction(int t, const GG_Event& next) const {
    // The divisor is above 0 for neighbours chosen by FirstAfter, as next lies after t and this
    // event does not.
    float x = static_cast<float>(t - time) / static_cast<float>(next.time - time);
    if (!eased) return x;
    // At x 0.5 an ease of 2 gives 0.25, a slow start; an ease of -2 gives 1 - 0.25 = 0.75, a slow
    // end.
    if (ease >= 1.0f) return powf(x, ease);
    return 1.0f - powf(1.0f - x, -ease);
}

void GG_Event::setEase(float exponent) {
    // An exponent between -1 and 1 leaves the event linear, and the negated test turns NaN away
    // too.
    if (!(exponent >= 1.0f || exponent <= -1.0f)) return;
    ease = exponent;
    eased = true;
}

int GG_EventKindFromName(const char* word) {
    for (int kind = 0; kind < GG_EV_COUNT; ++kind) {
        if (strcmp(word, KindNames[kind]) == 0) return kind;
    }
    return -1;
}

const char* GG_EventKindName(int kind) {
    return kind >= 0 && kind < GG_EV_COUNT ? KindNames[kind] : nullptr;
}

// The caller owns the event. An unknown kind, such as the -1 of GG_EventKindFromName, gives null,
// which readEvent reports as a format error.
GG_Event* GG_EventCreate(int kind) {
    switch (kind) {
    case GG_EV_PLAY:
    case GG_EV_PAUSE:
    case GG_EV_MUTE:
    case GG_EV_HIDE: return new GG_bEvent(kind);
    case GG_EV_SETPLAYMODE: return new GG_iEvent(kind);
    case GG_EV_SETTIMESCALE:
    case GG_EV_SETROT:
    case GG_EV_SETVOLUME: return new GG_fEvent(kind);
    case GG_EV_SETSPACING:
    case GG_EV_SETPOS:
    case GG_EV_SETSCALE: return new GG_2dvEvent(kind);
    case GG_EV_SETCOLOR: return new GG_ColorEvent(kind);
    default: return nullptr;
    }
}

int GG_EventValueSize(int kind) {
    // Bytes per value in kind order: 4 for one number, 8 for a pair, 16 for a colour. These must
    // agree with the classes made above.
    static const int sizes[GG_EV_COUNT] = {4, 8, 4, 4, 4, 4, 4, 8, 4, 8, 16, 4};
    return kind >= 0 && kind < GG_EV_COUNT ? sizes[kind] : 0;
}

GG_Script::~GG_Script() = default;

int GG_Script::read(GG_File* file, const std::vector<GG_Actor*>& actors, const GG_AppIdTable& ids) {
    return readBlock(file, actors, ids, 0);
}

// Reads lines up to the block's END, calling readChild for an actor's name, which comes back here
// one level deeper. A file that ends before END gives GG_ERR_EOF.
int GG_Script::readBlock(GG_File* file, const std::vector<GG_Actor*>& actors,
                         const GG_AppIdTable& ids, int depth) {
    char line[GG_Actor::MaxLine + 1];
    char word[GG_Actor::MaxLine + 1];
    int time = 0;
    while (file->readLine(line, sizeof line) == 1) {
        if (GG_StripComment(line)) continue;
        char* afterTime = line;
        long leading = strtol(line, &afterTime, 10);
        // strtol leaves afterTime at the line's start when there is no number, and the line then
        // keeps the time before it: "100 HIDE 1" followed by "MUTE 1" puts both at 100.
        if (afterTime != line) {
            if (leading < 0) {
                GG_Log("error: GG_Script::read -- cannot use negative time index");
                return GG_ERR_FORMAT;
            }
            if (leading > GG_MaxTime) {
                GG_LogF("error: GG_Script::read -- time index %ld is too large", leading);
                return GG_ERR_FORMAT;
            }
            time = static_cast<int>(leading);
        }
        // This comes before the word is looked at, so a time alone on a line, or before END, also
        // lengthens the block.
        duration = std::max(duration, time);
        const char* rest = GG_GetFirstWord(afterTime, word);
        if (rest == nullptr) continue;
        GG_ToUpper(word);
        if (strcmp(word, "END") == 0) return GG_OK;

        GG_Actor* named = nullptr;
        // Actors are tried before event kinds, so an actor named like an event hides that event.
        // The first actor with the name wins.
        for (GG_Actor* candidate : actors) {
            if (candidate->isNamed(word)) {
                named = candidate;
                break;
            }
        }
        int code = named != nullptr ? readChild(file, named, rest, time, actors, ids, depth)
                                    : readEvent(GG_EventKindFromName(word), GG_SkipFirstWord(afterTime), time);
        if (code != GG_OK) return code;
        if (named != nullptr) {
            // readChild has just appended this child. The time moves on to its end, so after a
            // child with start 100 and duration 400 a line without a time lies at 500.
            const GG_Script& child = *children.back();
            time = child.start + child.duration;
            duration = std::max(duration, time);
        }
    }
    return GG_ERR_EOF;
}

int GG_Script::readChild(GG_File* file, GG_Actor* childActor, const char* rest, int time,
                         const std::vector<GG_Actor*>& actors, const GG_AppIdTable& ids, int depth) {
    // The master is depth 0. The limit bounds the recursion here and in the methods that walk the
    // tree later.
    if (depth + 1 > MaxDepth) {
        GG_LogF("error: GG_Script::read -- script blocks nested deeper than %d", MaxDepth);
        return GG_ERR_FORMAT;
    }
    auto child = std::make_unique<GG_Script>();
    child->actor = childActor;
    child->start = time;
    // The actor's own length is the minimum; lines in the block can only raise it.
    child->duration = childActor->getDuration();
    char word[GG_Actor::MaxLine + 1];
    const char* afterId = GG_GetFirstWord(rest, word);
    // The whole word is compared, so the ID must follow "id=" as a word of its own.
    if (afterId != nullptr && (strcmp(word, "id=") == 0 || strcmp(word, "ID=") == 0)) {
        if (GG_GetFirstWord(afterId, word) == nullptr) word[0] = '\0';
        if (!GG_ResolveAppId(word, ids, &child->appId)) {
            GG_ToUpper(word);
            GG_LogF("error: GG_Script::read -- undefined application ID name: '%s'", word);
            return GG_ERR_FORMAT;
        }
    }
    int code = child->readBlock(file, actors, ids, depth + 1);
    if (code != GG_OK) return code;
    // Checked after the block is read, as its lines may have lengthened it. The parent's time and
    // duration take over this end.
    if (static_cast<long>(child->start) + child->duration > GG_MaxTime) {
        GG_LogF("error: GG_Script::read -- script of %s runs past %d ms", childActor->getName(), GG_MaxTime);
        return GG_ERR_FORMAT;
    }
    // A child joins the tree only when complete; on the failures above it is deleted with its
    // events.
    children.push_back(std::move(child));
    return GG_OK;
}

int GG_Script::readEvent(int kind, const char* rest, int time) {
    std::unique_ptr<GG_Event> event(GG_EventCreate(kind));
    if (!event) return GG_ERR_FORMAT;
    if (event->parseValue(rest) != GG_OK) return GG_ERR_FORMAT;
    const char* caret = strchr(rest, '^');
    if (caret != nullptr) {
        char* end = nullptr;
        float exponent = strtof(caret + 1, &end);
        // A caret with no number after it leaves the event linear.
        if (end != caret + 1) event->setEase(exponent);
    }
    event->time = time;
    insertEvent(std::move(event));
    return GG_OK;
}

void GG_Script::insertEvent(std::unique_ptr<GG_Event> event) {
    auto& track = tracks[event->getKind()];
    // The event goes behind others of the same time, so file order is kept and the one read last
    // takes effect.
    auto at = FirstAfter(track, event->time);
    track.insert(at, std::move(event));
}

int GG_Script::write(GG_File* file) const {
    return writeBlock(file, true);
}

int GG_Script::writeBlock(GG_File* file, bool master) const {
    bool opened = master ? GG_WriteMovieLine(file, "SCRIPT\n")
                         : GG_WriteMovieLine(file, "%d %s\n", start, actor->getName());
    if (!opened) return GG_ERR_FAIL;
    for (const auto& child : children) {
        // An actor that is not saved takes its whole block with it, nested children included.
        if (!child->actor->isSaved()) continue;
        int code = child->writeBlock(file, false);
        if (code != GG_OK) return code;
    }
    // Tracks are written one after another, so times can run backwards between them. Each event
    // line carries its own time and insertEvent sorts on reading.
    for (const auto& track : tracks) {
        for (const auto& event : track) {
            int code = event->write(file);
            if (code != GG_OK) return code;
        }
    }
    return GG_WriteMovieLine(file, "END\n") ? GG_OK : GG_ERR_FAIL;
}

int GG_Script::evalTracks(int time, GG_ActorState* state) const {
    for (int kind = 0; kind < GG_EV_COUNT; ++kind) {
        const auto& track = tracks[kind];
        auto after = FirstAfter(track, time);
        // Without an event at or before time, the field keeps the value the caller's state came
        // with.
        if (after == track.begin()) continue;
        const GG_Event& last = **(after - 1);
        void* field = GG_StateField(*state, kind);
        if (after != track.end()) {
            // Between two events the value moves from one to the next; after the last event, it
            // holds.
            last.interpolate(time, **after, field);
        } else {
            last.getValue(field);
        }
    }
    return 1;
}

int GG_Script::eval(const GG_ActorState& parent, int time, int dt) {
    const int end = time + dt;
    // Stops the actor in the one window that crosses the block's end: time 900, dt 200 and
    // duration 1000 do. This must come before the return below, which such a window can take.
    if (actor != nullptr && actor->hasStop() && time < duration && duration <= end) actor->stop();
    if (end > duration) return GG_OK;

    GG_ActorState s;
    // The state is taken at the end of the window, the moment the player stores as its new time.
    evalTracks(end, &s);
    CombineWithParent(s, parent);

    int actorTime = time, actorDt = dt;
    int actorDuration = actor != nullptr ? actor->getDuration() : 0;
    // A block can outlast its actor; in HANG and LOOP the window is then fitted to the actor's own
    // length.
    if (actorDuration <= end && (s.playMode == GG_PLAYMODE_HANG || s.playMode == GG_PLAYMODE_LOOP)) {
        GG_FitWindow(s.playMode, actorDuration, &actorTime, &actorDt);
    }

    // Scale acts first, then rotation, then translation, as in GG_Transform2D::placed. The two
    // must agree, or hits would miss what is drawn.
    glPushMatrix();
    glTranslatef(s.pos[0], s.pos[1], 0.0f);
    glRotatef(s.rot, 0.0f, 0.0f, 1.0f);
    glScalef(s.scale[0], s.scale[1], 1.0f);
    int result = actor != nullptr ? actor->draw(s, actorTime, actorDt) : GG_OK;
    // A result other than GG_OK skips the remaining children but still reaches glPopMatrix, which
    // keeps the matrix stack balanced.
    for (size_t i = 0; result == GG_OK && i < children.size(); ++i) {
        GG_Script& child = *children[i];
        // A child that ended inside the window is still evaluated, so that it can stop its actor.
        if (child.start > end || child.start + child.duration < time) continue;
        // For the window 90 to 120, a child starting at 100 gets time 0 and dt 20; one that
        // started at 50 gets time 40 and dt 30.
        if (time < child.start) {
            result = child.eval(s, 0, end - child.start);
        } else {
            result = child.eval(s, time - child.start, dt);
        }
    }
    glPopMatrix();
    return result;
}

void GG_Script::stop() {
    if (actor != nullptr && actor->hasStop()) actor->stop();
    // The whole subtree is stopped, whatever the time.
    for (auto& child : children) child->stop();
}

GG_Transform2D GG_Script::placedAt(const GG_Transform2D& m, int time) const {
    GG_ActorState s;
    evalTracks(time, &s);
    return m.placed(s.pos, s.rot, s.scale);
}

int GG_Script::hitTest(const GG_Transform2D& m, int time, int id, float x, float y) {
    if (time > duration) return 0;
    GG_Transform2D placed = placedAt(m, time);
    // Children are asked before the block's own actor because they are drawn after it.
    int hit = AskChildren(children, time, [&](GG_Script& child, int t) { return child.hitTest(placed, t, id, x, y); });
    if (hit != 0) return hit;
    // A container is asked even when its own ID differs, since the ID may belong to something
    // inside it.
    if (actor != nullptr && (id == appId || actor->isContainer())) {
        return actor->hitTest(placed, time, id, x, y);
    }
    return 0;
}

int GG_Script::pick(const GG_Transform2D& m, int time, int* id, float x, float y) {
    if (time > duration) return 0;
    GG_Transform2D placed = placedAt(m, time);
    int hit = AskChildren(children, time, [&](GG_Script& child, int t) { return child.pick(placed, t, id, x, y); });
    if (hit != 0) return hit;
    // An ID of 0 makes a plain actor invisible to picks, while a container can still have
    // something inside to pick.
    if (actor == nullptr || (appId == 0 && !actor->isContainer())) return 0;
    hit = actor->pick(placed, time, id, x, y);
    // A container's pick has already written the ID found inside it, so only a plain actor reports
    // its block's ID.
    if (hit != 0 && !actor->isContainer()) *id = appId;
    return hit;
}
