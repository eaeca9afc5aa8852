#pragma once
// The game loop's start-up and shut-down: every module opened in one fixed order (the table in
// GameLoopOpen.cpp) and closed in reverse.

namespace GameLoop {

// Opens the modules, starts the input thread, runs the init functions and loads the mountain
// "DefaultMountain" names; nothing when already open. Throws "InitFunctionCount exceeded." before opening anything after a registry overflow. On
// a failure everything opened so far is closed again, in reverse, and the Error passes on.
void Open();
// Finishes a recorded movie, stops and joins the input thread, clears the mountain, closes the
// modules in reverse open order and empties the init-function registry; nothing when not open.
void Close();
bool IsOpen();

}  // namespace GameLoop
