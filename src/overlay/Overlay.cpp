#include "overlay/Overlay.h"

#include <GL/gl.h>

#include <climits>
#include <cstring>
#include <utility>

#include "core/ConsoleOutput.h"
#include "core/Error.h"
#include "core/GameLoop.h"
#include "core/InputThread.h"
#include "core/Input.h"
#include "core/Lua.h"
#include "core/RenderState.h"
#include "core/ScreenCapture.h"
#include "overlay/GameLoopGui.h"
#include "gamegui/GameGUI.h"
#include "formats/Assert.h"

namespace Overlay {
namespace {

struct MovieSlot {
    GG_Player* player;  // null: free
    float key;
    int handle;
    int owner;  // the player whose viewport shows the movie
};

MovieSlot slots[MovieSlotCount];
int nextHandle = 1;
int pendingTime = 0;

alignas(8) unsigned char queue[QueueBytes];
int queueFill = 0;
ChunkRenderer renderers[ChunkTypeCount];

int RoundUpTo4(int bytes) { return (bytes + 3) & ~3; }

void FreeSlot(MovieSlot& slot) {
    if (slot.player != nullptr) slot.player->release();
    slot.player = nullptr;
}

// Keys order as the signed integers of their bit patterns: non-negative keys by value, every
// negative key ahead of them, and among negative keys the one nearer zero first.
int32_t KeyOrder(float key) {
    int32_t bits;
    memcpy(&bits, &key, sizeof bits);
    return bits;
}

bool GoesBefore(const MovieSlot& a, const MovieSlot& b) {
    if (a.player == nullptr) return false;
    return b.player == nullptr || KeyOrder(a.key) < KeyOrder(b.key);
}

// Bubble sort, so slots of equal keys keep their order.
void SortSlots() {
    for (int pass = 0; pass < MovieSlotCount - 1; ++pass) {
        for (int i = 0; i < MovieSlotCount - 1; ++i) {
            if (GoesBefore(slots[i + 1], slots[i])) std::swap(slots[i], slots[i + 1]);
        }
    }
}

MovieSlot* FindSlot(int handle) {
    for (MovieSlot& slot : slots) {
        if (slot.player != nullptr && slot.handle == handle) return &slot;
    }
    return nullptr;
}

MovieSlot* FindFreeSlot() {
    for (MovieSlot& slot : slots) {
        if (slot.player == nullptr) return &slot;
    }
    return nullptr;
}

// Every movie plays once per frame, in its owner's viewport, by the time since the last frame.
void PlayMovies() {
    int current = GetCurrentPlayer();
    GameLoop::Begin2D();
    GameLoop::ApplyGUIViewport();
    for (MovieSlot& slot : slots) {
        if (slot.player == nullptr || slot.owner != current) continue;
        int ended = slot.player->play(pendingTime);
        if (ended == 1 && slot.player->getPlayMode() == GG_PLAYMODE_TOEND) FreeSlot(slot);
    }
    GameLoop::End2D();
    if (current == GetPlayerCount() - 1) pendingTime = 0;
}

void RenderChunks() {
    Render::DisableZBuffer();
    Render::DisableAlphaTest();
    Render::SetTexture(nullptr);
    SetChunkBlending();

    // Only the modelview is pushed: a text chunk pushes the projection once more, and OpenGL
    // promises a projection stack of two.
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    Render::MultOverlaySpace();
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);

    for (int offset = 0; offset < queueFill;) {
        const OverlayChunk* chunk = reinterpret_cast<const OverlayChunk*>(queue + offset);
        offset += RoundUpTo4(chunk->size);
        if (chunk->type >= 0 && chunk->type < ChunkTypeCount && renderers[chunk->type] != nullptr) {
            renderers[chunk->type](chunk);
        }
    }
    queueFill = 0;

    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    // The chunks blended behind the cache.
    Render::ForgetBlend();
}

int ClampToInt(double value) {
    if (!(value > INT_MIN)) return INT_MIN;
    if (!(value < INT_MAX)) return INT_MAX;
    return static_cast<int>(value);
}

// overlay_play_movie (name, key, mode) -> handle. A movie that does not load is a console line and
// the handle 0, which finds nothing: a typed name never ends the game.
int PlayMovieFromLua() {
    const char* name = Lua::CheckString(1);
    float key = static_cast<float>(Lua::CheckNumber(2));
    int mode = ClampToInt(Lua::CheckNumber(3));
    int handle = 0;
    try {
        handle = PlayMovie(name, key, mode);
    } catch (const Error& error) {
        Console::Printf("%s", error.Message());
    }
    Lua::PushNumber(handle);
    return 1;
}

// overlay_stop_movie (handle)
int StopMovieFromLua() {
    StopMovie(ClampToInt(Lua::CheckNumber(1)));
    return 0;
}

}  // namespace

void Open() {
    for (ChunkRenderer& renderer : renderers) renderer = nullptr;
    queueFill = 0;
    Lua::Register("overlay_play_movie", PlayMovieFromLua);
    Lua::Register("overlay_stop_movie", StopMovieFromLua);
}

void Close() {
    queueFill = 0;
    for (MovieSlot& slot : slots) FreeSlot(slot);
    pendingTime = 0;
}

void Clear() { Close(); }

void Update(const InputSample& sample) { pendingTime += sample.step; }

int PlayMovie(const char* name, float key, int playMode) {
    GameLoop::ScopedInputPause pause;
    GG_Player* player = GameLoop::CreateMoviePlayer(name);
    if (player == nullptr) throw Error("Couldn't create movie player from '%s'.", name);
    return StartPlayer(player, name, key, playMode);
}

int StartPlayer(GG_Player* player, const char* name, float key, int playMode) {
    KESTRUNE_ASSERT(player != nullptr, "StartPlayer needs a player: make one with GameLoop::CreateMoviePlayer");
    MovieSlot* slot = FindFreeSlot();
    if (slot == nullptr) {
        Console::Printf("PlayMovie(\"%s\") caused movie to be bumped.", name);
        slot = &slots[0];
        FreeSlot(*slot);
    }
    player->setPlayMode(playMode);
    *slot = MovieSlot{player, key, nextHandle++, GetCurrentPlayer()};
    return slot->handle;
}

void StopMovie(int handle) {
    for (MovieSlot& slot : slots) {
        if (slot.player != nullptr && slot.handle == handle) FreeSlot(slot);
    }
}

GG_Movie* GetMovie(int handle) {
    MovieSlot* slot = FindSlot(handle);
    return slot != nullptr ? slot->player->getMovie() : nullptr;
}

GG_Player* GetPlayer(int handle) {
    MovieSlot* slot = FindSlot(handle);
    return slot != nullptr ? slot->player : nullptr;
}

int GetBusySlotCount() {
    int busy = 0;
    for (const MovieSlot& slot : slots) busy += slot.player != nullptr ? 1 : 0;
    return busy;
}

int GetPendingTime() { return pendingTime; }

OverlayChunk* AllocChunk(int size, int type) {
    KESTRUNE_ASSERT(size >= static_cast<int>(sizeof(OverlayChunk)), "AllocChunk's size counts the chunk header");
    // A chunk that would end exactly at the last byte is dropped too.
    if (size > QueueBytes - 1 - queueFill) return nullptr;
    OverlayChunk* chunk = reinterpret_cast<OverlayChunk*>(queue + queueFill);
    chunk->size = size;
    chunk->type = type;
    queueFill = RoundUpTo4(queueFill + size);
    return chunk;
}

int GetQueueFill() { return queueFill; }

int GetChunkIndex(const OverlayChunk* chunk) {
    return static_cast<int>(reinterpret_cast<const unsigned char*>(chunk) - queue) / 4;
}

void RegisterChunkRenderer(int type, ChunkRenderer renderer) {
    if (type < 0 || type >= ChunkTypeCount) {
        throw Error("Overlay::RegisterChunkRenderer() - illegal chunk type %d", type);
    }
    if (renderers[type] != nullptr) throw Error("Overlay::RegisterChunkRenderer() - type %d already registered.", type);
    renderers[type] = renderer;
}

void SetChunkBlending() {
    Render::DisableAdditiveBlend();
    Render::ApplyState();
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_BLEND);
}

void Render() {
    SortSlots();
    PlayMovies();
    RenderChunks();
}

}  // namespace Overlay
