#pragma once
// The end of a run, such as a finish line: a world object that the game's run registry
// (game/Game.h) arms while its run is the current one.

#include "world/Object.h"

class RunEndTrigger : public virtual MOriented {
public:
    // true while the trigger's run is the current run.
    virtual void SetArmed(bool armed) = 0;
};
