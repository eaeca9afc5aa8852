#pragma once
// The start of a run: a world object that places the boarder where the run begins and names the
// run. Start locations implement it and register with the game's run registry (game/Game.h),
// whose order makes the run numbers.

#include "world/Object.h"

class RunStarter : public virtual MOriented {
public:
    // Places the boarder at the run's start.
    virtual void Start(MObject& boarder) = 0;
    // The run's name and description (the description may be null).
    virtual const char* GetName() const = 0;
    virtual const char* GetDescription() const = 0;
    // The run's par time in ms.
    virtual int GetParTime() const = 0;
    // Takes the name and description of the current language for run number run (0 = the first).
    virtual void LoadTexts(int run) = 0;
    // A start stands still.
    void Update(const InputSample&) override {}
};
