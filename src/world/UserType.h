#pragma once
// The boarder's second face, through which the game rules pause it and take it back to a
// checkpoint. The snowboarder implements it; the rules reach it by a dynamic cast of the boarder.

class UserType {
public:
    UserType() = default;
    virtual ~UserType() = default;
    UserType(const UserType&) = delete;
    UserType& operator=(const UserType&) = delete;

    // true lets the boarder move, false freezes it; its sliding sounds fall silent either way.
    virtual void Suspend(bool run) = 0;
    // The game time (ms) of the tick that saved the current checkpoint.
    virtual int GetCheckpointTime() = 0;
    // Puts the boarder back at its current checkpoint; gives that checkpoint's time.
    virtual int RestoreCheckpoint() = 0;
    // Sets the time of every checkpoint to ms.
    virtual void SetCheckpointTimes(int ms) = 0;
};
