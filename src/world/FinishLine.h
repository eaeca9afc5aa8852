#pragma once
// Finish lines: the ends of a run, each registered with the game's run registry as an end
// trigger of its run. While its run is the current one, a finish line watches every player's
// boarder each tick and finishes the run of a player whose boarder comes within Reach of it
// during play: that player goes to the finish display (mode 16) and the run is recorded as
// completed on that player's profile.

#include <cstdint>
#include <cstdio>

#include "world/RunEndTrigger.h"

class FinishLine : public RunEndTrigger {
public:
    static constexpr float Reach = 10.0f;  // in 3-D, height counted

    void SetArmed(bool on) override { armed = on; }
    bool IsArmed() const { return armed; }
    // The per-tick test; each finishing player is current while theirs is finished.
    void Update(const InputSample& sample) override;

    // Object loader (type 3): placement, run number (counted from 1), heading. The line joins
    // player 0's moving objects, which are updated whatever the player count, and the registry.
    static void Load(FILE* file, const char* fileName);
    static bool Write(FILE* file, const vec3& location, uint32_t visual, uint32_t solid, uint32_t runNumber,
                      float headingDegrees);

private:
    bool armed = false;
};
