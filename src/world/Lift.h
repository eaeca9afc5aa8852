#pragma once
// Chair lifts: a base station, towers and a top station tied together by a LiftID (1..20) in
// their object records. After the mountain file is read each lift's towers are ordered along the
// line from base to top and its cable measured; a boarder that comes within TriggerRadius of a
// base while playing is moved to the top station at once and its player rides the lift (mode 30,
// world/LiftRide.h). The lift table is this module's; the stations belong to the object store.

#include <cstdint>
#include <cstdio>

#include "world/Object.h"

namespace Lift {

constexpr int MaxLifts = 20;
constexpr int NameSize = 256;          // a base's name: 255 characters and the terminator
constexpr float TriggerRadius = 15.0f;  // a boarder nearer than this to a base takes the lift
constexpr float RideAwaySpeed = 3.0f;   // along the base's heading, from the top

}  // namespace Lift

// The bottom station: moving, so it watches the boarders every tick.
class LiftBase : public virtual MOriented {
public:
    // Clears its table entry.
    ~LiftBase() override;
    // Every player's boarder that is playing and nearer than Lift::TriggerRadius is moved to the
    // top (when the lift has one) and its player enters mode 30; that player is current meanwhile.
    void Update(const InputSample& sample) override;

    // Object loader (type 7): placement, LiftID, name line (at most 255 characters kept), heading.
    static void Load(FILE* file, const char* fileName);
    static bool Write(FILE* file, const vec3& location, uint32_t visual, uint32_t solid, uint32_t liftId,
                      const char* name, float headingDegrees);

    int liftIndex = 0;  // LiftID - 1
    char name[Lift::NameSize] = {};
};

// A tower: stands still.
class LiftSupport : public virtual MOriented {
public:
    void Update(const InputSample&) override {}

    // Object loader (type 8): placement, LiftID, heading.
    static void Load(FILE* file, const char* fileName);
    static bool Write(FILE* file, const vec3& location, uint32_t visual, uint32_t solid, uint32_t liftId,
                      float headingDegrees);

    int liftIndex = 0;
};

// The top station: stands still; its frame is where a ride ends.
class LiftTop : public virtual MOriented {
public:
    // Clears its table entry.
    ~LiftTop() override;
    void Update(const InputSample&) override {}

    // Object loader (type 9): placement, LiftID, heading.
    static void Load(FILE* file, const char* fileName);
    static bool Write(FILE* file, const vec3& location, uint32_t visual, uint32_t solid, uint32_t liftId,
                      float headingDegrees);

    int liftIndex = 0;
};

namespace LiftTable {

// A tower on a lift's cable. distance: its projection on the base-to-top line while sorting,
// then its distance along the cable from the base.
struct SupportNode {
    LiftSupport* support;
    float distance;
    SupportNode* next;
};

struct Entry {
    LiftBase* base;
    LiftTop* top;
    SupportNode* supports;  // after BuildChains in cable order from the base
    float cableLength;      // 0 without a base, a top or a tower
};

// Every entry empty (before a mountain is read).
void Reset();
// Orders and measures each lift with a base, a top and towers; a console line for a base without
// a top, which never starts a ride (after the mountain is read).
void BuildChains();
// Frees the support nodes and empties the entries (at unload).
void Clear();
// The list sorted by distance, ascending, equal distances in list order (a merge sort).
SupportNode* SortSupports(SupportNode* head);
// Entry index (0..19); asserts the range.
const Entry& Get(int index);

}  // namespace LiftTable
