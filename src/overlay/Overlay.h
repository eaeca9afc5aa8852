#pragma once
// The overlay: the last layer drawn in every viewport. Two halves:
//  - movie slots: up to 20 GUI movie players started by name (from game code or from Lua), each
//    with a sort key that orders their drawing, the player whose viewport shows it, and a handle;
//  - the chunk queue: small 2-D drawing records (images and text) that code anywhere queues during
//    a viewport; the overlay pass draws them in queue order and empties the queue.
// Both draw in the 640 x 480 overlay space with y growing downward, whatever the video mode.

#include <cstdint>

class GG_Movie;
class GG_Player;
struct InputSample;

// A queued 2-D drawing record; the renderer's payload follows the header. size is the chunk's
// bytes as requested (header included); the next chunk starts at size rounded up to 4.
struct OverlayChunk {
    int32_t size;
    int32_t type;
};

namespace Overlay {

constexpr int MovieSlotCount = 20;
constexpr int QueueBytes = 8000;
constexpr int ChunkTypeCount = 2;
enum ChunkType { ImageChunk = 0, TextChunk = 1 };

// Draws one chunk of its type in the overlay's 640 x 480 space.
using ChunkRenderer = void (*)(const OverlayChunk* chunk);

// Empties the renderer table and the queue; registers overlay_play_movie and overlay_stop_movie.
void Open();
// Empties the queue, releases every slot's player and frees the slot; pending time 0.
void Close();
// The same as Close, at every mountain unload.
void Clear();

// Adds the sample's step to the time the movies advance by in the next overlay pass.
void Update(const InputSample& sample);

// Loads (or takes from the movie cache) the movie and starts it in a free slot with the play mode
// (0 to end, 1 hang, 2 loop) for the current player; gives its handle. With all slots busy the
// movie of slot 0 is bumped with a console line. A movie that cannot be loaded throws Error and
// changes no slot. The input thread is paused while the movie loads.
int PlayMovie(const char* name, float key, int playMode);
// PlayMovie's second half for a player already made (its caller's count passes to the slot);
// name is only for the bump line.
int StartPlayer(GG_Player* player, const char* name, float key, int playMode);
// Releases the player of every busy slot with this handle and frees the slot.
void StopMovie(int handle);
// The movie or player of the first busy slot with this handle; null when there is none.
GG_Movie* GetMovie(int handle);
GG_Player* GetPlayer(int handle);
// Busy slots (tests and statistics).
int GetBusySlotCount();
// ms the movies advance by in the next overlay pass.
int GetPendingTime();

// A new chunk of size bytes (at least the header) and the type at the end of the queue, with its
// size and type set; the caller fills the payload. Null when it does not fit: the item is dropped.
OverlayChunk* AllocChunk(int size, int type);
// Bytes of the queue in use (each chunk rounded up to 4).
int GetQueueFill();
// A number 0..QueueBytes/4 - 1 that no other queued chunk has: renderers index tables of what a
// chunk refers to by it.
int GetChunkIndex(const OverlayChunk* chunk);
// Installs the renderer of chunk type 0 or 1; any other type, or a type registered twice, throws.
void RegisterChunkRenderer(int type, ChunkRenderer renderer);

// The blending chunks draw with: the cache's state applied without additive blending, then alpha
// blending switched on behind it (the pass tells the cache at its end). A renderer whose drawing
// changed blending calls it before it returns.
void SetChunkBlending();

// The overlay pass of the current viewport: the slots sorted by key, the current player's movies
// advanced and drawn, then the queued chunks drawn and the queue emptied.
void Render();

}  // namespace Overlay
