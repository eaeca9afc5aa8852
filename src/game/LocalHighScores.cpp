#include "game/LocalHighScores.h"

namespace LocalHighScores {

void Open() {}

void Close() {}

}  // namespace LocalHighScores
