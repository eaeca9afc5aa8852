#pragma once
// The game's GUI: the one GameGUI instance, the cache of preloaded movies, modal movies such as
// the pre-intro, looping players for the overlay and the brackets of 2-D drawing.

class GameGUI;
class GG_Movie;
class GG_Player;

namespace GameLoop {

// The one GameGUI instance: made at the screen size with the file prefix "gui/"; null while the
// game loop is closed.
GameGUI* GetGUI();
// Makes the instance (the loop's open step after the input module); nothing when it exists.
void CreateGUI();
// Releases the cached movies and then the instance.
void ReleaseGUI();
// Plays "preintro.ggm" modally (the loop's open step after CreateGUI).
void RunPreIntro();

// Loads a movie and plays it modally to its end; throws "Can't load movie file '<name>'." when it
// does not load, or, when a file it names failed, "Can't load movie file '<name>': bitmap
// 'gui/score.psd' of font 'score.ggf' did not load." and the like. The input thread is paused
// throughout.
void RunMovieFile(const char* name);
// Plays a loaded movie modally, full screen, to its end; no input is read meanwhile.
void RunMovie(GG_Movie* movie);
// Loads a movie into the movie cache unless a movie of that name is cached; throws as RunMovieFile.
void PreloadMovie(const char* name);
// A looping player for the cached movie of that name, or for the movie loaded now; the caller
// owns the player. Throws as RunMovieFile; null when the GUI cannot make a player.
GG_Player* CreateMoviePlayer(const char* name);
// Movies in the cache.
int GetCachedMovieCount();

// Bracket 2-D drawing: both GL matrices pushed and loaded with the identity, depth and alpha test
// off, no texture. End2D pops them and tells the render-state cache what GUI drawing changed.
void Begin2D();
void End2D();
// Scales the current GL matrix so GUI drawing keeps its proportions in the current GL viewport
// (the GUI assumes the viewport it was made with); nothing without the instance.
void ApplyGUIViewport();
// The GUI units the current GL viewport spans from its centre: (w/h, 1) when at least as wide as
// high, else (1, h/w).
void GetViewportExtent(float out[2]);

}  // namespace GameLoop
