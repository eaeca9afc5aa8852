#pragma once
// The frame and the tick: the queued input samples ticked through the tick's steps, then every
// player's viewport drawn through the frame's steps (the lists in GameLoopFrame.cpp) and shown.

struct InputSample;
struct vec3;

namespace GameLoop {

// Frame time 0 from now; clears the frame state. The loop's open calls it once the devices are open.
void StartFrameClock();
// One frame: ticks the queued samples, then draws every player's viewport and swaps.
void Frame();
// One game step on sample s; the event window advances last, also with the console open.
void Tick(const InputSample& s);
// Multiplies the inverse of the camera transform (X = -(d x u), Y = u, Z = d, origin p) onto
// the current GL matrix.
void LoadCameraMatrix(const vec3& direction, const vec3& up, const vec3& position);
// Appends the current frame buffer to the movie named by "RecordMoviePath".
void CaptureMovieFrame();
// Finishes a recorded movie's file, if one is being written.
void CloseMovie();

}  // namespace GameLoop
