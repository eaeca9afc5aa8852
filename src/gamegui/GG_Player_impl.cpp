/*
 * Moves one movie through time and answers which actor lies under a point. play fits the step to
 * the movie's length, draws that window scaled to the viewport and stores its end as the new time;
 * hit tests and picks then ask the movie at the stored time. GG_CreatePlayer hands out a player
 * with one count for the caller, and the release that brings the count to 0 deletes it and gives
 * back its count on the movie.
 */
#include "gamegui/GG_Player_impl.h"

#include <GL/gl.h>

#include <algorithm>

#include "gamegui/GG_Movie_impl.h"
#include "gamegui/GameGUI_impl.h"

GG_Player_impl::GG_Player_impl(GG_Movie_impl* movie, const GG_Viewport& viewport, GG_PlayerList* owner)
    : owner(owner), movie(movie), duration(movie != nullptr ? movie->getDuration() : 0), viewport(viewport) {
    if (movie != nullptr) movie->addRef();
}

GG_Player_impl::~GG_Player_impl() {
    if (movie != nullptr) movie->release();
}

int GG_Player_impl::addRef() {
    return ++count;
}

int GG_Player_impl::release() {
    // The count is copied first because the member is gone after delete this.
    int left = --count;
    if (left > 0) return left;
    if (owner != nullptr) owner->erase(std::remove(owner->begin(), owner->end(), this), owner->end());
    delete this;
    return left;
}

GG_Movie* GG_Player_impl::getMovie() {
    return movie;
}

void GG_Player_impl::stepBack(int dt) {
    // The sum is made in 64 bits, so a large negative step cannot overflow.
    long long back = static_cast<long long>(time) + dt;
    int d = movie->getDuration();
    if (playMode == GG_PLAYMODE_LOOP) {
        // A C++ remainder keeps the sign of the dividend, hence the added d: time 100, step -350
        // and d 1000 give -250, then 750.
        time = d > 0 ? static_cast<int>((back % d + d) % d) : 0;
    } else {
        time = static_cast<int>(std::max(0LL, back));
    }
    // eval stops an actor only when a window crosses its end, which a jump back does not do, so
    // the actors are stopped here.
    movie->stop();
}

int GG_Player_impl::play(int dt) {
    if (movie == nullptr) return 0;
    if (dt < 0) {
        stepBack(dt);
        dt = 0;
    }
    int t = time;
    // When no window is left to draw, play returns 1 and the stored time stays as it was.
    if (!GG_FitWindow(playMode, movie->getDuration(), &t, &dt)) return 1;

    int w = viewport.x1 - viewport.x0, h = viewport.y1 - viewport.y0;
    float sx = root.scale[0], sy = root.scale[1];
    // The longer side is scaled down so that a GUI unit covers as many pixels across as down: 800
    // x 600 gives x a factor of 0.75 and leaves y alone.
    if (w > h && w > 0) {
        sx *= static_cast<float>(h) / static_cast<float>(w);
    } else if (h > 0) {
        sy *= static_cast<float>(w) / static_cast<float>(h);
    }
    glPushMatrix();
    glScalef(sx, sy, 1.0f);
    int result = movie->runScript(root, t, dt);
    glPopMatrix();
    time = t + dt;
    return result;
}

void GG_Player_impl::stop() {
    if (movie != nullptr) movie->stop();
}

int GG_Player_impl::setTime(int ms) {
    if (ms < 0) return GG_ERR_BADARG;
    if (movie != nullptr) {
        movie->stop();
        int d = movie->getDuration();
        // With d 1000, a time of 2300 becomes 300 in LOOP and 1000 in the other modes; exactly
        // 1000 stays in each.
        if (ms > d) {
            if (playMode == GG_PLAYMODE_LOOP) {
                ms = d > 0 ? ms % d : 0;
            } else {
                ms = d;
            }
        }
    }
    time = ms;
    return GG_OK;
}

int GG_Player_impl::setScale(float x, float y) {
    root.scale[0] = x;
    root.scale[1] = y;
    return GG_OK;
}

int GG_Player_impl::getScale(float out[2]) {
    out[0] = root.scale[0];
    out[1] = root.scale[1];
    return GG_OK;
}

int GG_Player_impl::setPlayMode(int mode) {
    // As unsigned, a negative mode becomes a huge value and fails the same test.
    if (static_cast<unsigned>(mode) > GG_PLAYMODE_LOOP) return GG_ERR_BADARG;
    playMode = mode;
    return GG_OK;
}

bool GG_Player_impl::pixelToGui(int px, int py, float* x, float* y) const {
    int w = viewport.x1 - viewport.x0, h = viewport.y1 - viewport.y0;
    if (movie == nullptr || w <= 0 || h <= 0) return false;
    // The shorter side spans 2 units around the centre and y points up: in 800 x 600, pixel (700,
    // 300) gives (1, 0).
    float m = 2.0f / static_cast<float>(std::min(w, h));
    *x = static_cast<float>(px - w / 2) * m;
    *y = static_cast<float>((h - py) - h / 2) * m;
    return true;
}

int GG_Player_impl::hitTestPixel(int px, int py, int applicationId) {
    float x, y;
    return pixelToGui(px, py, &x, &y) ? hitTest(applicationId, x, y) : 0;
}

int GG_Player_impl::pickPixel(int px, int py, int* applicationId) {
    float x, y;
    return pixelToGui(px, py, &x, &y) ? pick(applicationId, x, y) : 0;
}

// The movie must not be null here; hitTest and pick check that first.
bool GG_Player_impl::queryTime(int* t) const {
    int d = movie->getDuration();
    *t = time;
    if (*t < d) return true;
    if (playMode == GG_PLAYMODE_HANG) {
        *t = d;
    } else if (playMode == GG_PLAYMODE_LOOP) {
        *t = d > 0 ? *t % d : 0;
    } else {
        return false;
    }
    return true;
}

int GG_Player_impl::hitTest(int applicationId, float x, float y) {
    int t;
    if (movie == nullptr || !queryTime(&t)) return 0;
    return movie->hitTest(GG_Transform2D(), t, applicationId, x, y);
}

int GG_Player_impl::pick(int* applicationId, float x, float y) {
    int t;
    if (movie == nullptr || !queryTime(&t)) return 0;
    int picked = 0;
    int hit = movie->pick(GG_Transform2D(), t, &picked, x, y);
    // The caller's ID is written only on a hit and keeps its value otherwise.
    if (hit != 0 && applicationId != nullptr) *applicationId = picked;
    return hit;
}

int GG_CreatePlayer(GameGUI_impl& gui, GG_Movie* movie, GG_Player** out) {
    if (out == nullptr) return GG_ERR_NULLBUFFER;
    *out = nullptr;
    GG_Movie_impl* impl = dynamic_cast<GG_Movie_impl*>(movie);
    // A null movie is allowed and gives a player that draws nothing; a movie of another class is
    // refused.
    if (movie != nullptr && impl == nullptr) return GG_ERR_BADARG;
    GG_Viewport viewport;
    gui.getViewport(&viewport);
    GG_Player_impl* player = new GG_Player_impl(impl, viewport);
    player->addRef();
    *out = player;
    return GG_OK;
}
