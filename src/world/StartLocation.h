#pragma once
// Start locations: where a run begins, registered with the game's run registry, which asks them
// for the run's name, description and par time and starts a run through them. The first start
// record of a load also makes every player's boarder (world/Snowboarder.h) and puts it there; a
// second record type places a bare boarder for player 0.

#include <cstdint>
#include <cstdio>
#include <memory>

#include "world/RunStarter.h"

class StartLocation : public RunStarter {
public:
    static constexpr size_t MaxTextLength = 4999;  // of a name or description line

    // Places the boarder here, facing the start's X axis and leaving at 2 units per second along
    // it and 1 upward.
    void Start(MObject& boarder) override;
    const char* GetName() const override { return name.get(); }
    const char* GetDescription() const override { return description.get(); }
    // parTime in ms.
    int GetParTime() const override { return parTime * 1000; }
    // The settings "text.<Language>.run.<run + 1>.name" and ".desc", where set, replace the texts.
    void LoadTexts(int run) override;

    // Object loader (type 2): reserved word, location, the boarders' visual and solid, run number
    // (0: no run), name and description lines (cut at MaxTextLength, the rest of a longer line
    // skipped), heading, par time in seconds.
    static void Load(FILE* file, const char* fileName);
    static bool Write(FILE* file, const vec3& location, uint32_t boarderVisual, uint32_t boarderSolid,
                      uint32_t runNumber, const char* name, const char* description, float headingDegrees,
                      uint32_t parSeconds);
    // Object loader (type 6): a boarder for table entry 0 at the placement, with its visual and
    // solid, the camera on it.
    static void LoadBoarder(FILE* file, const char* fileName);
    static bool WriteBoarder(FILE* file, const vec3& location, uint32_t visual, uint32_t solid);

    // Every run starter's LoadTexts with its run position (the mountain load, once the file is read).
    static void LoadRunTexts();

    int runIndex = -1;  // run number - 1
    std::unique_ptr<char[]> name;
    std::unique_ptr<char[]> description;
    int parTime = 0;  // s
};
