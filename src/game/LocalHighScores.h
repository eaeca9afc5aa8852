#pragma once
// The local high scores: per mountain the best score of each run with the name of its player.
//
// The table stands empty until it lands: opening and closing it hold nothing.

namespace LocalHighScores {

void Open();
void Close();

}  // namespace LocalHighScores
