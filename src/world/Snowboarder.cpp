/*
 * Carries a boarder through the tick around its physics, and makes, places, restores, records and
 * draws it. PreUpdate notes where the tick began, applies a playback and runs the crash and
 * checkpoint clocks; Integrate cuts the step up for PhysicsStep; PostUpdate tests the whole motion
 * against the regions and writes the records. Place, RestoreCheckpoint and the camera screen's
 * reset share ResetBody, which must come first because it wipes what they then fill in. The
 * checkpoints form a ring whose write index is also the slot to go back to.
 */
#include "world/Snowboarder.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <initializer_list>

#include "core/Config.h"
#include "core/GameLoop.h"
#include "core/Input.h"
#include "core/RenderState.h"
#include "formats/Assert.h"
#include "game/Game.h"
#include "game/Recording.h"
#include "game/Score.h"
#include "game/UI.h"
#include "terrain/Regions.h"
#include "world/Articulated.h"
#include "world/BoarderPhysics.h"
#include "world/BoarderRecord.h"
#include "world/Model.h"

namespace {

constexpr int TableSize = UI::MaxPlayers;
constexpr int CameraKey = ButtonSpace;  // game button 2
constexpr int LastPlaybackMode = 3;     // recorder modes 1 to 3 play back
// Half the length of a cross's arm, so each line is 0.2 units long.
constexpr float FootCross = 0.1f;
// Caps the scaled step before its cast to int, as casting a float beyond int's range is undefined.
constexpr float LongestPlaybackStep = 10000.0f;  // ms

// Plain pointers that nothing here deletes through; a boarder takes itself out in its destructor.
// The index is the entry given to Make, which can differ from the boarder's player field.
Snowboarder* playerTable[TableSize] = {};
bool created[TableSize] = {};
// The event window in which a boarder last switched the player camera.
int cameraKeyWindow = -1;

// Gates the camera switch. ModeCamera is not among these modes: there the same key sends the
// boarder back to its remembered start.
bool IsRidingMode(int mode) {
    return mode == UI::ModeCountdown || mode == UI::ModeResume || mode == UI::ModePlaying ||
           mode == UI::ModeShowCrash || mode == UI::ModeShowFinish;
}

bool InTable(int player) { return player >= 0 && player < TableSize; }

}  // namespace

// The checkpoints' controller blocks stay empty here, since their size is known only once Make has
// a controller.
Snowboarder::Snowboarder() : player(GetCurrentPlayer()) {
    BoarderPose::SetMidpoints(pose);
    for (Checkpoint& c : checkpoints) {
        c = Checkpoint{};
        c.orientation = quaternion::Identity();
        BoarderPose::SetMidpoints(c.pose);
    }
}

Snowboarder::~Snowboarder() {
    if (InTable(player)) created[player] = false;
    // Made for one player, it may sit in another's entry (Make takes any entry).
    std::replace(std::begin(playerTable), std::end(playerTable), this, static_cast<Snowboarder*>(nullptr));
    for (SoundHandle& handle : dragSounds) Sound::StopChannel(handle);
}

// --- The factory and the per-player table -----------------------------------------------------

Snowboarder* Snowboarder::Make(int entry) {
    KESTRUNE_ASSERT(InTable(entry), "make boarders for table entries 0 to 3");
    // The constructor sets player to the current player, whatever the entry. A boarder already in
    // the entry is replaced, not deleted.
    auto* boarder = new Snowboarder;
    playerTable[entry] = boarder;
    boarder->controller = Boarder::MakeBoarderController();
    // Each checkpoint gets a zeroed block of this size, because SaveState and LoadState are handed
    // bare pointers without a length.
    const size_t size = static_cast<size_t>(boarder->controller->StateSize());
    for (Checkpoint& c : boarder->checkpoints) {
        if (c.controllerState.empty()) c.controllerState.assign(size, 0);
    }
    return boarder;
}

Snowboarder* Snowboarder::CreateForPlayer(int player, int visualIndex, int solidIndex) {
    Snowboarder* boarder = Make(player);
    // The destructor clears the created flag through this field, so it must name the requested
    // player and not the current one that Make left.
    boarder->player = player;
    boarder->visual = Model::GetGModel(visualIndex);
    boarder->solid = Model::GetSModel(solidIndex);
    Model::AddDynamicObject(boarder);
    return boarder;
}

Snowboarder* Snowboarder::GetPlayerBoarder(int player) { return InTable(player) ? playerTable[player] : nullptr; }

bool Snowboarder::WasCreated(int player) { return InTable(player) && created[player]; }

void Snowboarder::SetCreated(int player) {
    if (InTable(player)) created[player] = true;
}

void Snowboarder::ClearPlayerTable() {
    // All four: entries beyond a lowered player count would keep boarders the unload frees.
    std::fill(std::begin(playerTable), std::end(playerTable), nullptr);
}

// --- UserType ------------------------------------------------------------------------------------

void Snowboarder::Suspend(bool run) {
    // The argument is the new running state: true lets the boarder move, false freezes it.
    running = run;
    SilenceDragSounds();
}

// The slot written next is the oldest. After twelve saves 500 ms apart it lies 5.5 seconds before
// the newest; until the ring has filled it still holds the start or the last restored moment.
int Snowboarder::GetCheckpointTime() { return checkpoints[checkpointIndex].time; }

void Snowboarder::SetCheckpointTimes(int ms) {
    for (Checkpoint& c : checkpoints) c.time = ms;
}

int Snowboarder::RestoreCheckpoint() {
    const Checkpoint& c = checkpoints[checkpointIndex];
    // Goes first: it resets the pose, angular momentum, controller and submersion, which the lines
    // below then load from the checkpoint.
    ResetBody(c.location, quaternion::ToMatrix(c.orientation), c.velocity);
    angularVelocity = c.angularMomentum;
    std::copy(std::begin(c.pose), std::end(c.pose), pose);
    if (controller != nullptr) controller->LoadState(c.controllerState.data(), 0);
    submersion = c.submersion;
    Game::SetScore(c.score);
    Game::SetRunTime(c.runTime);
    SilenceDragSounds();
    SetFeetOnBoard();
    checkpointClock = 0;  // the next checkpoint half a second after the restored moment
    // The other slots hold moments after the restored one, from the ride just abandoned. Without
    // the copies, the save after next would leave the index on one of them, and another restore
    // would jump ahead into that ride.
    for (int i = 0; i < CheckpointCount; ++i) {
        if (i != checkpointIndex) checkpoints[i] = c;
    }
    return c.time;
}

// --- The tick around the physics -----------------------------------------------------------------

void Snowboarder::PreUpdate(const InputSample& sample) {
    // Taken before playback moves the boarder, so that PostUpdate's region test covers recorded
    // motion as well as physics.
    previousLocation = GetLocation();
    const int recorder = Recording::GetMode();
    if (recorder >= 1 && recorder <= LastPlaybackMode) PlayBack(sample);
    SwitchCameraOnKey();
    // A frozen boarder still plays back and switches the camera, but its crash timer and
    // checkpoint clock stand still.
    if (!running) return;
    debugSteer = Config::GetInt("DebugSteer");
    jetsEnabled = Config::GetBool("EnableJets");
    if (controller != nullptr) controller->ReadSettings();
    // Taken on the first running tick, before its physics moves the boarder; while the flag stays
    // set, later ticks keep it.
    if (!startRemembered) {
        startLocation = GetLocation();
        startOrientation = quaternion::FromMatrix(matrix.R);
        startRemembered = true;
    }
    const int mode = UI::GetMode();
    // Reads the button's state in the sample rather than a press event, so the reset repeats each
    // tick while that state is set.
    if (mode == UI::ModeCamera && sample.state.button[CameraKey] != 0) ResetToRememberedStart();
    // Zero means no countdown. With 12 ms ticks, 2000 ms run out on the 167th tick at -4; setting
    // that to 0 keeps the query from being requested again on the next tick.
    if (crashTimer != 0) {
        crashTimer -= sample.step;
        if (crashTimer <= 0) {
            crashTimer = 0;
            UI::SetMode(UI::ModeCrashQuery, sample.time);
        }
    }
    // The mode is asked for again because the crash timer may just have changed it.
    if (UI::GetMode() == UI::ModePlaying) {
        checkpointClock += sample.step;
        if (checkpointClock > CheckpointSpacing - 1) {
            // Subtracting keeps the remainder, so the spacing does not drift: with 12 ms ticks the
            // first save comes at 504 and leaves 4, the second at 508 and leaves 8. At most one
            // checkpoint is saved per tick.
            checkpointClock -= CheckpointSpacing;
            SaveCheckpoint(sample.time);
        }
    }
}

void Snowboarder::Integrate(const InputSample& sample) {
    constexpr int LongestSubStep = 5;
    // The copy keeps the tick's input, so every sub-step sees the same controls and only its
    // timing differs. A step of 0 or less runs no physics.
    InputSample step = sample;
    int consumed = 0;
    for (int remaining = sample.step; remaining > 0;) {
        const int ms = std::min(remaining, LongestSubStep);
        consumed += ms;
        step.step = ms;
        step.stepSeconds = static_cast<float>(ms) * 0.001f;
        step.time = sample.time - consumed;
        PhysicsStep(step);
        remaining -= ms;
    }
}

void Snowboarder::PostUpdate(const InputSample& sample) {
    const int mode = UI::GetMode();
    // Tests the straight line from the tick's start to its end, not each sub-step.
    if (mode == UI::ModeCountdown || mode == UI::ModePlaying)
        Regions::CheckCrossing(static_cast<MObject*>(this), previousLocation, GetLocation());
    if (running) {
        Config::SetFloat("Bouyancy", submersion);
        if (controller != nullptr) controller->WriteSettings();
    }
    if (Recording::GetMode() == Recording::ModeRecording && Recording::IsSampleTick()) {
        AddRecords(sample);
    } else {
        sprayCount = 0;
        sprayRecordTime = 0;
    }
}

void Snowboarder::OnCollision(const InputSample& sample, const vec3&, const vec3&, const vec3& change) {
    // A change of exactly 10 does not crash, nor does one that is not a number, as the comparison
    // is negated. Once the mode has left ModePlaying, further contacts cannot restart the timer.
    if (!(vec3::Magnitude(change) > CrashChange) || UI::GetMode() != UI::ModePlaying) return;
    crashed = true;
    crashTimer = CrashDelay;
    UI::ChangeMode(UI::ModeShowCrash, sample.time, GetCurrentPlayer());
}

void Snowboarder::Place(const vec3& location, const vec3& direction, const vec3& newVelocity) {
    // Gives the up vector square to direction: for (1, 0, 0) the inner product is (0, 0, 1) and
    // the result (0, 1, 0). A vertical direction has no such up, as the inner product is zero.
    vec3 up = vec3::Cross(vec3::Cross(direction, YAxis), direction);
    vec3::Normalize(up);
    ResetBody(location, matrix33::FromTwoColumns(direction, up), newVelocity);
    SilenceDragSounds();
    // Checkpoints get only the heading, without the slope the body has: direction (0, 0, -1) gives
    // atan2f(1, 0), 90 degrees about Y. Must follow ResetBody, whose location and velocity are
    // copied into them.
    SetAllCheckpoints(quaternion::FromAxisAngle(YAxis, atan2f(-direction.z, direction.x)));
    SetFeetOnBoard();
}

// Leaves the feet blank, so each caller ends with SetFeetOnBoard once the pose is final. The
// checkpoints and the running flag are not touched.
void Snowboarder::ResetBody(const vec3& location, const matrix33& orientation, const vec3& newVelocity) {
    BoarderPose::SetMidpoints(pose);
    matrix.origin = location;
    matrix.R = orientation;
    velocity = newVelocity;
    angularVelocity = ZeroVector;
    for (BoarderFoot& foot : feet) foot = BoarderFoot{};
    for (Spray& end : spray) end = Spray{};
    sprayCount = 0;
    sprayRecordTime = 0;
    if (controller != nullptr) controller->Reset();
    lastAcceleration = ZeroVector;
    lastAngularAcceleration = ZeroVector;
    submersion = 0.0f;
    boardLoose = false;
    crashed = false;
    crashTimer = 0;
    wasAirborne = false;
    dragLevel = 0.0f;
}

// Reads location and velocity from the body, which must already be in place. Slots not yet
// overwritten keep leading to the start: after 3 seconds of play slots 0 to 5 are saved, and a
// restore uses slot 6, still the start.
void Snowboarder::SetAllCheckpoints(const quaternion& orientation) {
    for (Checkpoint& c : checkpoints) {
        c.time = 0;
        c.location = GetLocation();
        c.orientation = orientation;
        c.velocity = velocity;
        c.angularMomentum = ZeroVector;
        c.submersion = 0.0f;
        c.score = 0;
        c.runTime = 0;
        BoarderPose::SetMidpoints(c.pose);
        std::fill(c.controllerState.begin(), c.controllerState.end(), 0);
    }
    checkpointIndex = 0;
    checkpointClock = 0;
}

void Snowboarder::ResetToRememberedStart() {
    ResetBody(startLocation, quaternion::ToMatrix(startOrientation), ZeroVector);
    SetAllCheckpoints(startOrientation);
    debugClock = 0;
    SetFeetOnBoard();
}

void Snowboarder::SilenceDragSounds() {
    const SoundParams silent = {0.0f, 0.0f, 1.0f, false};
    // The channels are kept and only turned down; the destructor is what stops them.
    for (SoundHandle handle : dragSounds) Sound::SetChannelVolume(handle, silent);
    dragLevel = 0.0f;
}

// Feet, spray and drag are not saved, since a restore builds them afresh.
void Snowboarder::SaveCheckpoint(int time) {
    Checkpoint& c = checkpoints[checkpointIndex];
    c.time = time;
    c.location = GetLocation();
    c.orientation = quaternion::FromMatrix(matrix.R);
    c.velocity = velocity;
    c.angularMomentum = angularVelocity;
    c.submersion = submersion;
    c.score = Game::GetScore();
    c.runTime = Game::GetRunTime();
    std::copy(std::begin(pose), std::end(pose), c.pose);
    if (controller != nullptr) {
        KESTRUNE_ASSERT(c.controllerState.size() == static_cast<size_t>(controller->StateSize()),
                        "make boarders through Snowboarder::Make, which sizes the checkpoints' state blocks");
        controller->SaveState(c.controllerState.data(), 0);
    }
    // Advances only after the write, so the index rests on the oldest slot; 11 wraps to 0.
    checkpointIndex = (checkpointIndex + 1) % CheckpointCount;
}

void Snowboarder::SwitchCameraOnKey() {
    if (!IsRidingMode(UI::GetMode()) || Input::WasButtonPressed(CameraKey) == 0) return;
    // Every boarder sees the tick's press; the first switches, so two do not switch back.
    const int window = Input::GetEventWindowNumber();
    if (window == cameraKeyWindow) return;
    cameraKeyWindow = window;
    Game::SetPlayerCameraMode((Game::GetPlayerCameraMode() + 1) % 2);
}

// --- Recordings ------------------------------------------------------------------------------------

void Snowboarder::PlayBack(const InputSample& sample) {
    const uint8_t* body = nullptr;
    const uint8_t* nextBody = nullptr;
    float fraction = 0.0f;
    Recording::FindRecord(BoarderRecord::BodyKind, &body, &nextBody, &fraction);
    if (body != nullptr) {
        // Without a following record the body is blended with itself, which holds the last pose.
        if (nextBody == nullptr) nextBody = body;
        const BoarderRecord::Body b = BoarderRecord::ReadBody(body, nextBody, fraction);
        matrix.origin = b.location;
        matrix.R = quaternion::ToMatrix(b.orientation);
        std::copy(std::begin(b.pose), std::end(b.pose), pose);
        velocity = b.velocity;
        boardLoose = b.boardLoose;
    }
    const uint8_t* sprayRecord = nullptr;
    const uint8_t* nextSpray = nullptr;
    float sprayFraction = 0.0f;
    Recording::FindRecord(BoarderRecord::SprayKind, &sprayRecord, &nextSpray, &sprayFraction);
    // Spray needs two different records to sweep between, so none is emitted at the end of the
    // recording.
    if (sprayRecord == nullptr || nextSpray == nullptr || nextSpray == sprayRecord) return;
    BoarderRecord::Spray from, to;
    // Spray is recorded relative to the boarder's location, so each end is read with the body
    // location of its own record; without a body record the present location serves for both.
    const vec3 fromLocation = body != nullptr ? BoarderRecord::BodyLocation(body) : GetLocation();
    const vec3 toLocation = body != nullptr ? BoarderRecord::BodyLocation(nextBody) : GetLocation();
    if (!BoarderRecord::ReadSpray(sprayRecord, fromLocation, &from) || !BoarderRecord::ReadSpray(nextSpray, toLocation, &to))
        return;
    const float scale = GameLoop::GetTimeScale();
    const float scaledStep = static_cast<float>(sample.step) * scale;
    // The negated tests also turn away values that are not numbers. A scaled step below 1 ms would
    // become 0 in the cast to int.
    if (!(sample.stepSeconds * scale > 0.0f) || !(scaledStep >= 1.0f)) return;
    // Particles per second, blended between the records: 100 and 200 at fraction 0.25 give 125,
    // which over 0.02 s at scale 1 is 2.5, and CountOf makes that 2.
    const float rate = static_cast<float>(from.rate) + static_cast<float>(to.rate - from.rate) * sprayFraction;
    Particle::EmitEdge(from.emitters[0], to.emitters[0], from.emitters[1], to.emitters[1],
                       Particle::CountOf(sample.stepSeconds * scale * rate),
                       static_cast<int>(std::min(scaledStep, LongestPlaybackStep)));
}

void Snowboarder::AddRecords(const InputSample& sample) {
    uint8_t* body = Recording::AddRecord(BoarderRecord::BodyBytes, BoarderRecord::BodyKind);
    const bool sprayOn = spray[0].active && spray[1].active;
    // A gap in the spray restarts the count, so that the next rate is not spread over time without
    // spray.
    if (body == nullptr || !sprayOn) {
        sprayCount = 0;
        sprayRecordTime = 0;
    }
    if (body == nullptr) return;
    BoarderRecord::Body b;
    b.location = GetLocation();
    b.orientation = quaternion::FromMatrix(matrix.R);
    std::copy(pose, pose + BoarderPose::FigureCount, b.pose);
    b.velocity = velocity;
    b.boardLoose = boardLoose;
    BoarderRecord::WriteBody(body, b);
    if (!sprayOn) return;
    uint8_t* record = Recording::AddRecord(BoarderRecord::SprayBytes, BoarderRecord::SprayKind);
    if (record == nullptr) return;
    // The first spray record after a gap has no earlier time to measure from and gets rate 0. When
    // no record could be added, count and time run on into the next one.
    const int rate = sprayRecordTime == 0 ? 0 : BoarderRecord::SprayRate(sprayCount, sample.time - sprayRecordTime);
    BoarderRecord::WriteSpray(record, {rate, {spray[0].state, spray[1].state}}, GetLocation());
    sprayRecordTime = sample.time;
    sprayCount = 0;
}

// --- Drawing ------------------------------------------------------------------------------------

GArticulated* Snowboarder::GetFigure() const { return dynamic_cast<GArticulated*>(visual); }

void Snowboarder::PoseFigure(int count) const {
    GArticulated* figure = GetFigure();
    if (figure == nullptr) return;
    for (int i = 0; i < count; ++i) figure->SetPose(static_cast<unsigned>(i), pose[i]);
}

void Snowboarder::Render(View& view, int clipFlags) {
    // Must come right before the draw: a figure shared by boarders keeps the pose of whichever set
    // it last.
    PoseFigure(BoarderPose::Count);
    MOriented::Render(view, clipFlags);
    DrawDebug();
}

void Snowboarder::DrawDebug() const {
    const bool rays = Config::GetBool("ShowBoarderRays");
    const bool crosses = Config::GetBool("ShowBoarderFeet");
    if (!rays && !crosses) return;
    Render::SetTexture(nullptr);
    // The state has to be applied before glBegin, as OpenGL allows no such changes until glEnd.
    Render::ApplyState();
    glBegin(GL_LINES);
    if (rays) {
        for (int list = 0; list < 2; ++list) {
            glColor3f(list == 0 ? 1.0f : 0.0f, list == 0 ? 0.0f : 1.0f, 0.0f);
            for (int i = 0; i < rayLists[list].count; ++i) {
                const Ray& ray = rayLists[list].rays[i];
                const vec3 end = ray.start + ray.vector;
                glVertex3f(ray.start.x, ray.start.y, ray.start.z);
                glVertex3f(end.x, end.y, end.z);
            }
        }
    }
    if (crosses) {
        glColor3f(1, 0, 0);
        for (const BoarderFoot& foot : feet) {
            for (const vec3& axis : {XAxis, YAxis, ZAxis}) {
                const vec3 a = foot.point - axis * FootCross, b = foot.point + axis * FootCross;
                glVertex3f(a.x, a.y, a.z);
                glVertex3f(b.x, b.y, b.z);
            }
        }
    }
    glEnd();
    // The current colour outlives glEnd, so white is put back to keep later drawing from being
    // tinted.
    glColor3f(1, 1, 1);
}
