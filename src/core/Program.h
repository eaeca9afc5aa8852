#pragma once
// Program entry: start-up, the main loop's event pump and shut-down.

// The whole program; returns the exit status (0 normal quit, 1 after a fatal Error).
int ProgramMain(int argc, char** argv);

// The version label printed in the banner.
const char* GetVersionLabel();

// Prints the three banner lines.
void PrintBanner();
