#pragma once
// The player's boarder: a moving object whose visual is the articulated figure, carried by two
// feet at the ends of a board and moved by its own physics (world/BoarderPhysics.cpp) in
// sub-steps of at most 5 ms, with the board placed on the terrain after each
// (world/BoardPlacement.cpp). Around the physics, once per tick, it plays back or records its
// state, switches the player camera on its key, counts down a crash, keeps twelve checkpoints
// of the last six seconds of play, runs the region triggers, and through UserType lets the game
// rules freeze it and take it back to a checkpoint.
//
// For this class MDynamic::angularVelocity holds the angular momentum (world frame); the angular
// velocity is derived from it each sub-step. Its state is public for the controllers, the
// recorder, the shadow pass and the tools that ride it.

#include <cstdint>
#include <memory>
#include <vector>

#include "core/Geometry.h"
#include "core/Sound.h"
#include "world/BoarderController.h"
#include "world/BoarderPose.h"
#include "world/Dynamic.h"
#include "world/Particle.h"
#include "world/UserType.h"

class GArticulated;

class Snowboarder : public MDynamic, public UserType {
public:
    static constexpr int CheckpointCount = 12;
    static constexpr int CheckpointSpacing = 500;  // ms of play
    static constexpr int CrashDelay = 2000;        // ms from the crash to its query
    static constexpr int RayListCapacity = 10;
    static constexpr float CrashChange = 10.0f;  // a collision changing the velocity by more crashes

    // One end of the board's snow spray in a physics step.
    struct Spray {
        EmitterState state;
        bool active;
        int count;
    };

    struct Checkpoint {
        int time;  // game time of the tick that saved it
        vec3 location;
        quaternion orientation;
        vec3 velocity;
        vec3 angularMomentum;
        float submersion;
        int score;
        int runTime;
        float pose[BoarderPose::Count];
        std::vector<uint8_t> controllerState;  // StateSize bytes, allocated by the factory
    };

    // Forces and impulses of the last physics step, drawn with "ShowBoarderRays".
    struct Ray {
        vec3 start;
        vec3 vector;
    };
    struct RayList {
        Ray rays[RayListCapacity];
        int count;
        void Add(const vec3& start, const vec3& vector) {
            if (count < RayListCapacity) rays[count++] = {start, vector};
        }
    };

    // At the origin, unturned, in the midpoint pose, running, made for the current player.
    Snowboarder();
    // Clears the created flag of its player and its table entry and stops its drag sounds.
    ~Snowboarder() override;

    // --- The factory and the per-player table -----------------------------------------------

    // A new boarder in table entry (0..3) with the boarder controller and a state block of its
    // size in each checkpoint; not yet in the object store.
    static Snowboarder* Make(int entry);
    // Make for player, with its visual and solid from the store's tables (none for an index out
    // of range), linked into the current player's moving objects.
    static Snowboarder* CreateForPlayer(int player, int visualIndex, int solidIndex);
    // Table entry player (0..3); null for none or another index.
    static Snowboarder* GetPlayerBoarder(int player);
    // Whether the start loaders made player's boarder in this load; set by them, cleared when
    // that boarder goes.
    static bool WasCreated(int player);
    static void SetCreated(int player);
    // Every table entry to none (the mountain's unload).
    static void ClearPlayerTable();

    // --- UserType ---------------------------------------------------------------------------

    void Suspend(bool run) override;
    int GetCheckpointTime() override;
    // Puts the boarder back at the checkpoint at checkpointIndex and copies that checkpoint over
    // the other eleven; its feet are placed on the board anew, without contact, and the next
    // checkpoint follows half a second of play later.
    int RestoreCheckpoint() override;
    void SetCheckpointTimes(int ms) override;

    // --- MDynamic ---------------------------------------------------------------------------

    // Once per tick before the physics: playback of a recording, the camera key, the settings
    // the physics reads, the start remembered, the camera screen's reset, the crash timer and
    // the checkpoints.
    void PreUpdate(const InputSample& sample) override;
    // Sub-steps of at most 5 ms over the sample's step in ms (which the object store cuts after
    // a contact), each timed back from the sample's time: a 12 ms step runs 5, 5 and 2 ms at
    // T − 5, T − 10 and T − 12. The game-time scale does not enter.
    void Integrate(const InputSample& sample) override;
    // Once per tick after the physics: the region triggers and the records of a recording.
    void PostUpdate(const InputSample& sample) override;
    // A contact changing the velocity by more than 10 while playing crashes the boarder.
    void OnCollision(const InputSample& sample, const vec3& point, const vec3& normal, const vec3& change) override;

    // --- MObject ----------------------------------------------------------------------------

    // At a run's start: facing direction (X = direction, Y its up square to it) with that
    // velocity, everything else as at a fresh start, the feet on the board without contact and
    // every checkpoint the start.
    void Place(const vec3& location, const vec3& direction, const vec3& velocity) override;
    // The figure in the boarder's pose; with "ShowBoarderRays" the rays (first list red, second
    // green), with "ShowBoarderFeet" a red cross at each foot.
    void Render(View& view, int clipFlags) override;

    // --- Physics ----------------------------------------------------------------------------

    // One sub-step (world/BoarderPhysics.cpp); nothing but emptying the rays unless running.
    void PhysicsStep(const InputSample& step);
    // Places the board on the terrain from the pose (world/BoardPlacement.cpp).
    void PlaceBoard();
    // The feet where the pose puts them on the board, touching nothing yet (after a placement
    // or a restore; world/BoardPlacement.cpp).
    void SetFeetOnBoard();
    // The visual as a figure; null when it is none.
    GArticulated* GetFigure() const;

    // --- State ------------------------------------------------------------------------------

    float pose[BoarderPose::Count];
    BoarderFoot feet[2];
    float submersion = 0.0f;  // 0..1: how far the board rides up out of soft snow
    bool boardLoose = false;
    std::unique_ptr<Boarder::CompositeController> controller;
    bool crashed = false;
    int crashTimer = 0;  // ms left until the crash query
    bool startRemembered = false;
    vec3 startLocation = ZeroVector;
    quaternion startOrientation = quaternion::Identity();
    bool running = true;
    SoundHandle dragSounds[3] = {0, 0, 0};  // snow, ice and air drag
    int lastBumpTime = 0;
    int lastSoundTime = 0;
    bool wasAirborne = false;
    float dragLevel = 0.0f;
    vec3 lastAcceleration = ZeroVector;
    vec3 lastAngularAcceleration = ZeroVector;
    Spray spray[2] = {};  // of the previous physics step, front and back foot
    int sprayCount = 0;       // particles since the last spray record
    int sprayRecordTime = 0;  // ms of the last spray record
    Checkpoint checkpoints[CheckpointCount];
    int checkpointIndex = 0;  // the slot written next, the oldest
    int checkpointClock = 0;  // ms since the last checkpoint
    vec3 previousLocation = ZeroVector;
    RayList rayLists[2] = {};
    int player;  // the player it was made for

    // What the physics reads of the settings, read once per tick.
    int debugSteer = 0;        // "DebugSteer"
    int debugClock = 0;        // ms of the debug steering's timetable; the camera screen's reset restarts it
    bool jetsEnabled = false;  // "EnableJets"

private:
    // The figure (if any) in the pose, parameters 0..count-1: boarders may share one.
    void PoseFigure(int count) const;
    // Pose, motion, feet, spray and sounds as at a fresh start at location with orientation.
    void ResetBody(const vec3& location, const matrix33& orientation, const vec3& velocity);
    // Every checkpoint holds the boarder's start state at time 0.
    void SetAllCheckpoints(const quaternion& orientation);
    void SilenceDragSounds();
    void SaveCheckpoint(int time);
    void ResetToRememberedStart();
    void PlayBack(const InputSample& sample);
    void AddRecords(const InputSample& sample);
    void SwitchCameraOnKey();
    void DrawDebug() const;
};
