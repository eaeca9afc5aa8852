/*
 * Runs boarders over a mountain with the game's own object updates and nothing drawn. LoadMountain
 * has to come first; NewBoarder or AddBoarder then puts riders in the model store, and each
 * UpdateWorld, called directly or through Ride::Tick, moves them by one step. StateHash and
 * Describe reduce a rider to values that two rides can be compared by. The figures and recorded
 * bonuses are kept at file level, and the current player, player count and modes are global to the
 * game, so rides share them until ClearRiders resets them.
 */
#include "tools/lib/RideHarness.h"

#include <unistd.h>

#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <sstream>

#include "core/Config.h"
#include "core/Error.h"
#include "core/GameLoop.h"
#include "core/Utility.h"
#include "game/MountainFile.h"
#include "game/Score.h"
#include "game/UI.h"
#include "terrain/Surface.h"
#include "terrain/Terrain.h"
#include "terrain/TerrainCoverage.h"
#include "terrain/TerrainMesh.h"
#include "terrain/Topography.h"
#include "terrain/Weather.h"
#include "world/Model.h"
#include "world/Particle.h"
#include "world/Snowboarder.h"
#include "world/StickMan.h"

namespace RideHarness {
namespace {

constexpr float DegreesToRadians = 0.017453292f;

// Boarders get the bare pointer, so each figure has its own allocation and its address holds when
// the vector grows.
std::vector<std::unique_ptr<StickMan>> ownFigures;
std::vector<Bonus> bonuses;

// Credits the player who is current at the time of the call. Text and sound are copied into
// strings, a null sound becoming an empty one.
void RecordBonus(const char* text, int points, const char* sound, const SoundParams& params) {
    bonuses.push_back({text, points, sound != nullptr ? sound : "", params, GetCurrentPlayer()});
}

// The lightmap cache beside a mountain file, read when it fits and never written: a cache that
// does not fit leaves the reader to compute the lightmaps.
class ReadOnlyCache : public Terrain::CoverageCache {
public:
    // The first byte must be 0 and is consumed here, so reading goes on from the second. A missing
    // file, an empty one (fgetc gives EOF, not 0) or another first byte leaves file null.
    explicit ReadOnlyCache(const std::string& path) : file(fopen(path.c_str(), "rb")) {
        if (file != nullptr && fgetc(file.get()) != 0) file.reset();
    }
    FILE* Reader() const override { return file.get(); }
    FILE* Writer() const override { return nullptr; }
    // Drops the read handle as well, so Reader() returns null from here on.
    FILE* RestartAsWriter() override {
        file.reset();
        return nullptr;
    }

private:
    Utility::FilePtr file;
};

// Back in the directory it started in when it goes.
class InDirectory {
public:
    // The working directory belongs to the whole process, so relative paths used elsewhere change
    // meaning while this object lives. If either step throws, the directory has not changed and
    // the destructor does not run.
    explicit InDirectory(const std::string& directory) {
        char buffer[4096];
        if (getcwd(buffer, sizeof buffer) == nullptr) throw Error("RideHarness: no working directory");
        previous = buffer;
        if (chdir(directory.c_str()) != 0) throw Error("RideHarness: can't enter '%s'", directory.c_str());
    }
    ~InDirectory() {
        // Only printed, since an exception leaving a destructor would end the program.
        if (chdir(previous.c_str()) != 0) perror("RideHarness");
    }
    InDirectory(const InDirectory&) = delete;
    InDirectory& operator=(const InDirectory&) = delete;

private:
    std::string previous;
};

// A unit vector in the horizontal plane: 0 gives (1, 0, 0) and 90 gives about (0, 0, -1).
// Multiplied by a speed it is a velocity of that speed.
vec3 HeadingDirection(float heading) {
    const float h = heading * DegreesToRadians;
    return {cosf(h), 0.0f, -sinf(h)};
}

// FNV-1a, 64 bits.
struct Hash {
    uint64_t value = 1469598103934665603ull;
    // Each byte is mixed into the running value, so the same data fed in another order gives
    // another hash.
    void Bytes(const void* data, size_t size) {
        const auto* bytes = static_cast<const uint8_t*>(data);
        for (size_t i = 0; i < size; ++i) value = (value ^ bytes[i]) * 1099511628211ull;
    }
    // Hashes the bits, not the number: 0.0 and -0.0 compare equal but hash differently.
    void Float(float f) { Bytes(&f, sizeof f); }
    void Int(int i) { Bytes(&i, sizeof i); }
    void Vector(const vec3& v) {
        Float(v.x);
        Float(v.y);
        Float(v.z);
    }
};

// Every float of the state the hash covers, in its order.
template <typename F>
void ForEachFloat(const Snowboarder& b, F&& f) {
    // StateHash and IsFinite both walk this list. Adding, removing or reordering a field changes
    // the hashes, so those saved earlier no longer match.
    auto vector = [&f](const vec3& v) {
        f(v.x);
        f(v.y);
        f(v.z);
    };
    vector(b.GetLocation());
    vector(b.matrix.R.X);
    vector(b.matrix.R.Y);
    vector(b.matrix.R.Z);
    vector(b.velocity);
    vector(b.angularVelocity);
    for (float p : b.pose) f(p);
    for (const BoarderFoot& foot : b.feet) {
        vector(foot.point);
        vector(foot.contactPoint);
        vector(foot.boardNormal);
        vector(foot.groundNormal);
        f(foot.alignment);
        f(foot.legForce);
    }
    f(b.submersion);
    vector(b.lastAcceleration);
    vector(b.lastAngularAcceleration);
}

// The whole text must be a finite number: "1.5x" stops at the x, and "nan", "inf" and an
// overflowing "1e50" fail the last test. *out is written even on failure.
bool ParseNumber(const std::string& text, float* out) {
    char* end = nullptr;
    *out = strtof(text.c_str(), &end);
    return !text.empty() && end != nullptr && *end == '\0' && std::isfinite(*out);
}

bool ParseField(const std::string& name, Script::Entry* entry) {
    static const struct {
        const char* name;
        Script::Entry::Field field;
    } Names[] = {{"steer", Script::Entry::Steer},   {"lean", Script::Entry::Lean},     {"rudder", Script::Entry::Rudder},
                 {"axis3", Script::Entry::Axis3},   {"mousex", Script::Entry::MouseX}, {"mousey", Script::Entry::MouseY},
                 {"mouse", Script::Entry::MouseButtons}};
    for (const auto& n : Names) {
        if (name == n.name) {
            entry->field = n.field;
            return true;
        }
    }
    if (name.size() < 2 || name[0] != 'b') return false;
    float code = 0.0f;
    // The range test keeps the code a valid index for Apply's state.button. "b12" gives 12, while
    // "b1.5" and "b-1" are refused.
    if (!ParseNumber(name.substr(1), &code) || code != floorf(code) || code < 0 || code >= GameButtonCount) return false;
    entry->field = Script::Entry::Button;
    entry->code = static_cast<int>(code);
    return true;
}

void Apply(const Script::Entry& entry, InputState& state) {
    switch (entry.field) {
    case Script::Entry::Steer: state.steer = entry.value; break;
    case Script::Entry::Lean: state.lean = entry.value; break;
    case Script::Entry::Rudder: state.rudder = entry.value; break;
    case Script::Entry::Axis3: state.axis3 = entry.value; break;
    case Script::Entry::MouseX: state.mouseVelocityX = entry.value; break;
    case Script::Entry::MouseY: state.mouseVelocityY = entry.value; break;
    case Script::Entry::MouseButtons: state.mouseButtons = static_cast<int>(entry.value); break;
    case Script::Entry::Button: {
        const uint8_t held = entry.value != 0.0f ? 1 : 0;
        // Only a change reaches Input, so a repeated b5=1 makes no second press. Any value but 0
        // counts as held.
        if (held != state.button[entry.code]) Input::SetButton(entry.code, held, held != 0);
        state.button[entry.code] = held;
        break;
    }
    }
}

}  // namespace

void LoadMountain(const std::string& dataDirectory, const std::string& mountain) {
    Config::SetDefaults();
    Weather::RecalcSunDirection();
    const std::string base = dataDirectory + "/" + mountain + "/" + mountain;
    const std::string fileName = mountain + ".qvt";
    Utility::FilePtr file(fopen((base + ".qvt").c_str(), "rb"));
    if (file == nullptr) throw Error("Can't open mountain data file '%s' for input.", (base + ".qvt").c_str());
    // The header, mesh and coverage readers share this one stream, so their order matters.
    MountainFile::ReadHeader(file.get(), fileName.c_str());
    TerrainMesh::Load(file.get(), fileName.c_str());
    ReadOnlyCache cache(base + ".dat");
    Terrain::LoadCoverage(file.get(), fileName.c_str(), &cache);
    // Entered only after the mountain's files are opened: a relative dataDirectory would no longer
    // lead to them from inside it. Left again on return or on a throw.
    InDirectory inData(dataDirectory);  // the surface textures' plain names
    Surface::LoadTypes();
}

void UnloadMountain() {
    ClearRiders();
    Terrain::Clear();
    TerrainMesh::Clear();
    Surface::FreeTypes();
}

void ClearRiders() {
    // The boarders must go before ForgetFigures, as they point at the figures it frees.
    Model::Clear();
    Snowboarder::ClearPlayerTable();
    ForgetFigures();
    // Covers every possible player, not just the current count, so no mode carries over from a
    // ride with more players.
    for (int p = 0; p < UI::MaxPlayers; ++p) UI::SetModeForPlayer(UI::ModeIdle, 0, p);
    SetPlayerCount(1);
    SetCurrentPlayer(0);
}

std::vector<RunsFile::Run> ReadRuns(const std::string& dataDirectory, const std::string& mountain) {
    std::vector<RunsFile::Run> runs;
    std::string reason;
    // For Brenvale the path ends in Brenvale/Brenvale.runs. The reason goes through "%s" so that a
    // percent sign in it is not read as a format.
    if (!RunsFile::Read(dataDirectory + "/" + mountain + "/" + mountain + ".runs", &runs, &reason))
        throw Error("%s", reason.c_str());
    return runs;
}

const std::vector<Bonus>& GetBonuses() { return bonuses; }
void ClearBonuses() { bonuses.clear(); }

Snowboarder* NewBoarder(int player, int mode, StickMan* figure) {
    Game::SetBonusMessageHook(RecordBonus);
    if (figure == nullptr) {
        ownFigures.push_back(std::make_unique<StickMan>());
        figure = ownFigures.back().get();
    }
    // The count only grows: player 2 with a count of 1 makes it 3, and adding player 0 later
    // leaves it at 3.
    if (GetPlayerCount() <= player) SetPlayerCount(player + 1);
    // Stays the current player after the return.
    SetCurrentPlayer(player);
    Snowboarder* boarder = Snowboarder::Make(player);
    boarder->player = player;
    boarder->visual = figure;
    Model::AddDynamicObject(boarder);
    UI::SetModeForPlayer(mode, 0, player);
    return boarder;
}

Snowboarder* AddBoarder(int player, float x, float z, float heading, float speed, int mode, StickMan* figure) {
    Snowboarder* boarder = NewBoarder(player, mode, figure);
    PutOnGround(*boarder, x, z, heading, speed);
    return boarder;
}

// Figures passed in by the caller are not touched. A boarder still alive on one of the freed
// figures would be left with a dangling pointer.
void ForgetFigures() {
    ownFigures.clear();
    Game::SetBonusMessageHook(nullptr);
    bonuses.clear();
}

void PutOnGround(Snowboarder& boarder, float x, float z, float heading, float speed) {
    const vec3 direction = HeadingDirection(heading);
    const vec3 ground = {x, Terrain::GetHeight(x, z), z};
    // A first placing, with the centre of mass at ground level, only to find how far below it the
    // feet come. With the ground at 10 and the feet averaging 9.1, the second placing is at 10.9,
    // which brings their average to 10. Only the height at (x, z) counts, so on a slope a single
    // foot may be above or below the surface.
    boarder.Place(ground, direction, direction * speed);
    const float feet = (boarder.feet[0].point.y + boarder.feet[1].point.y) * 0.5f;
    boarder.Place(ground + vec3{0.0f, ground.y - feet, 0.0f}, direction, direction * speed);
}

void PutUpsideDown(Snowboarder& boarder, const vec3& location, float heading) {
    const vec3 direction = HeadingDirection(heading);
    boarder.Place(location, direction, ZeroVector);
    // Place has set the feet for an upright boarder, so they must be set again once the rotation
    // is replaced.
    boarder.matrix.R = matrix33::FromTwoColumns(direction, -YAxis);
    boarder.SetFeetOnBoard();
}

// "500 steer=-1 b3=1" gives two entries at 500. On failure the entries read before the fault stay
// in script; empty text succeeds with none.
bool ParseScript(const std::string& text, Script* script, std::string* reason) {
    script->entries.clear();
    std::istringstream lines(text);
    std::string line;
    int lineNumber = 0;
    int lastTime = 0;
    while (std::getline(lines, line)) {
        ++lineNumber;
        std::istringstream words(line);
        std::string word;
        if (!(words >> word) || word[0] == '#') continue;
        auto fail = [&](const std::string& why) {
            *reason = "script line " + std::to_string(lineNumber) + ": " + why;
            return false;
        };
        float time = 0.0f;
        // The upper limit keeps the conversion to int in range.
        if (!ParseNumber(word, &time) || time != floorf(time) || time < 0 || time > 1e9f) return fail("no time in ms");
        // Equal times are allowed, so a moment can be spread over several lines. Ride::Tick relies
        // on this order.
        if (static_cast<int>(time) < lastTime) return fail("a time before the one above it");
        lastTime = static_cast<int>(time);
        while (words >> word) {
            const size_t equals = word.find('=');
            // Steer and code 0 are placeholders that ParseField replaces.
            Script::Entry entry = {lastTime, Script::Entry::Steer, 0, 0.0f};
            if (equals == std::string::npos || !ParseField(word.substr(0, equals), &entry))
                return fail("unknown setting '" + word + "'");
            if (!ParseNumber(word.substr(equals + 1), &entry.value)) return fail("no number in '" + word + "'");
            script->entries.push_back(entry);
        }
    }
    return true;
}

// Keeps a reference, so the script must outlive the ride. The input starts zeroed, with axes
// centred and buttons up.
Ride::Ride(const Script& script, int step, int startTime) : script(script), sample{} {
    sample.time = startTime;
    sample.step = step;
    sample.stepSeconds = static_cast<float>(step) * 0.001f;
}

const InputSample& Ride::Tick() {
    // Time moves before entries are applied: from 0 with a step of 16, the first tick takes
    // entries up to 16 and the second those from 17 to 32. Of several values for one axis within a
    // tick, the last wins.
    sample.time += sample.step;
    for (; next < script.entries.size() && script.entries[next].time <= sample.time; ++next)
        Apply(script.entries[next], sample.state);
    UpdateWorld(sample);
    return sample;
}

void UpdateWorld(const InputSample& sample) {
    // Must precede the object updates, so that presses Apply has just queued count in this tick.
    Input::NextEventWindow();
    Model::UpdateObjects(sample);
    Particle::Update(sample);
}

uint64_t StateHash(const Snowboarder& boarder) {
    Hash hash;
    ForEachFloat(boarder, [&hash](float f) { hash.Float(f); });
    for (const BoarderFoot& foot : boarder.feet) {
        hash.Int(foot.surfaceType);
        hash.Int(foot.grounded);
    }
    hash.Int(boarder.boardLoose);
    hash.Int(boarder.crashed);
    hash.Int(boarder.crashTimer);
    hash.Int(boarder.checkpointClock);
    // The state is a block of bytes whose size the controller gives; without a controller nothing
    // is added.
    if (boarder.controller != nullptr) {
        std::vector<uint8_t> state(static_cast<size_t>(boarder.controller->StateSize()));
        boarder.controller->SaveState(state.data(), 0);
        hash.Bytes(state.data(), state.size());
    }
    return hash.value;
}

bool IsFinite(const Snowboarder& boarder) {
    bool finite = true;
    // One bad value keeps the result false, whatever follows.
    ForEachFloat(boarder, [&finite](float f) { finite = finite && std::isfinite(f); });
    return finite;
}

std::string Describe(const Snowboarder& boarder, int time) {
    const vec3& p = boarder.GetLocation();
    const vec3& v = boarder.velocity;
    char line[256];
    // The hash tells apart rides whose numbers look the same at three decimals.
    snprintf(line, sizeof line, "%d loc %.3f %.3f %.3f vel %.3f %.3f %.3f feet %d%c %d%c mode %d hash %016" PRIx64, time,
             p.x, p.y, p.z, v.x, v.y, v.z, boarder.feet[0].surfaceType, boarder.feet[0].grounded ? 'g' : 'f',
             boarder.feet[1].surfaceType, boarder.feet[1].grounded ? 'g' : 'f', UI::GetModeForPlayer(boarder.player),
             StateHash(boarder));
    return line;
}

}  // namespace RideHarness
