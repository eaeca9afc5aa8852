// Stands in for the movie reader, writer and player until their files join the library:
// until then every movie operation fails cleanly. Delete this file when they land.
#include "gamegui/GameGUI_impl.h"

int GG_ReadMovie(GameGUI_impl&, GG_File*, GG_Movie** out) {
    *out = nullptr;
    return GG_ERR_FAIL;
}

int GG_WriteMovie(GG_Movie*, GG_File*) { return GG_ERR_FAIL; }

int GG_CreatePlayer(GameGUI_impl&, GG_Movie*, GG_Player** out) {
    *out = nullptr;
    return GG_ERR_FAIL;
}
