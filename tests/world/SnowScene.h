#pragma once
// Models drawn through the game loop's frame for people to look at: each stands on a patch of
// snow under a pale sky at a site of its own, beyond the draw distance of the others; the scene,
// halved, becomes a tile of a contact sheet in the test output.

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "core/RenderState.h"
#include "support/MountainView.h"
#include "world/Model.h"
#include "world/Object.h"

namespace WorldTest {

// A square of snow on the ground round the model, untextured.
class SnowPatch : public GModel {
public:
    explicit SnowPatch(float half) : half(half) { radius = half * 1.42f; }
    void Render(View&, int) override {
        Render::SetTexture(nullptr);
        Render::DisableAlphaTest();
        Render::DisableAdditiveBlend();
        Render::ApplyState();
        glBegin(GL_QUADS);
        glColor3f(0.93f, 0.95f, 1.0f);
        glVertex3f(-half, 0, -half);
        glVertex3f(-half, 0, half);
        glColor3f(0.70f, 0.76f, 0.88f);
        glVertex3f(half, 0, half);
        glVertex3f(half, 0, -half);
        glEnd();
        glColor3f(1, 1, 1);
    }
    float half;
};

// A model standing at a location, turned about y by a heading in degrees.
class Placed : public MOriented {
public:
    Placed(const vec3& location, float headingDegrees, GModel* model) {
        SetLocation(location);
        const float h = headingDegrees * 0.017453292f;
        matrix.R = matrix33::FromTwoColumns({cosf(h), 0, -sinf(h)}, YAxis);
        visual = model;
    }
    void Update(const InputSample&) override {}
};

// Tiles of one size (by default half the screen's), columns to a row.
class ContactSheet {
public:
    static constexpr int Columns = 4, TileWidth = 320, TileHeight = 240;

    explicit ContactSheet(int columns = Columns, int tileWidth = TileWidth, int tileHeight = TileHeight)
        : columns(columns), tileWidth(tileWidth), tileHeight(tileHeight) {}
    void AddTile(const std::vector<uint8_t>& rgb) { tiles.push_back(rgb); }
    void Save(const std::string& path) const {
        const int rows = static_cast<int>((tiles.size() + columns - 1) / columns);
        const int width = columns * tileWidth, height = rows * tileHeight;
        std::vector<uint8_t> sheet(static_cast<size_t>(width) * height * 3, 40);
        for (size_t t = 0; t < tiles.size(); ++t) {
            const int x0 = static_cast<int>(t % columns) * tileWidth, y0 = static_cast<int>(t / columns) * tileHeight;
            for (int y = 0; y < tileHeight; ++y)
                for (int x = 0; x < tileWidth * 3; ++x)
                    sheet[(static_cast<size_t>(y0 + y) * width + x0) * 3 + x] = tiles[t][static_cast<size_t>(y) * tileWidth * 3 + x];
        }
        FILE* file = fopen(path.c_str(), "wb");
        ASSERT_NE(file, nullptr) << path;
        fprintf(file, "P6\n%d %d\n255\n", width, height);
        fwrite(sheet.data(), 1, sheet.size(), file);
        EXPECT_EQ(fclose(file), 0) << path;
    }

private:
    int columns, tileWidth, tileHeight;
    std::vector<std::vector<uint8_t>> tiles;
};

// The store is cleared, the objects with it, before the snow they stand on goes.
class SnowScene : public TestWindow::SkyMountainView {
protected:
    // Puts model, turned by heading degrees, lift above a patch of snow half units across at a
    // site of its own; the point of the snow under it.
    vec3 Stage(GModel& model, float heading, float lift, float half) {
        const vec3 site = {-30000 + 2000 * static_cast<float>(sites++), 0, 3000};  // inside a quadrant
        snow.push_back(std::make_unique<SnowPatch>(half));
        Model::AddStaticObject(new Placed(site, 0, snow.back().get()));
        Model::AddStaticObject(new Placed(site + vec3{0, lift, 0}, heading, &model));
        return site;
    }

    // One frame seen from camera toward target; the scene, halved, and how many of its pixels
    // are neither sky nor snow.
    std::vector<uint8_t> Shoot(const vec3& camera, const vec3& target, long* modelPixels) {
        vec3 forward = target - camera;
        vec3::Normalize(forward);
        vec3 up = YAxis - forward * forward.y;  // square to the view, as the view needs
        vec3::Normalize(up);
        PlaceCamera(camera, forward, up);
        DrawFrame();
        std::vector<uint8_t> tile(static_cast<size_t>(ContactSheet::TileWidth) * ContactSheet::TileHeight * 3);
        *modelPixels = 0;
        for (int y = 0; y < ContactSheet::TileHeight; ++y) {
            for (int x = 0; x < ContactSheet::TileWidth; ++x) {
                int sum[3] = {0, 0, 0};
                for (int k = 0; k < 4; ++k) {
                    const TestWindow::Rgba p = ScenePixel(2 * x + (k & 1), 2 * y + (k >> 1));
                    sum[0] += p.r, sum[1] += p.g, sum[2] += p.b;
                    *modelPixels += !IsSky(p) && !IsSnow(p);
                }
                for (int c = 0; c < 3; ++c) tile[(static_cast<size_t>(y) * ContactSheet::TileWidth + x) * 3 + c] = static_cast<uint8_t>(sum[c] / 4);
            }
        }
        return tile;
    }

    // The width x height pixels of the last scene from (x0, y0), as a tile.
    static std::vector<uint8_t> Crop(int x0, int y0, int width, int height) {
        std::vector<uint8_t> tile;
        tile.reserve(static_cast<size_t>(width) * height * 3);
        for (int y = y0; y < y0 + height; ++y) {
            for (int x = x0; x < x0 + width; ++x) {
                const TestWindow::Rgba p = ScenePixel(x, y);
                tile.insert(tile.end(), {static_cast<uint8_t>(p.r), static_cast<uint8_t>(p.g), static_cast<uint8_t>(p.b)});
            }
        }
        return tile;
    }

    // The snow is bluish white, the sky pale blue.
    static bool IsSky(const TestWindow::Rgba& p) {
        return abs(p.r - static_cast<int>(SkyRed * 255)) < 4 && abs(p.b - static_cast<int>(SkyBlue * 255)) < 4;
    }
    static bool IsSnow(const TestWindow::Rgba& p) { return p.b > 170 && p.b >= p.r && p.r > 160 && p.b - p.r < 60; }

    int sites = 0;
    std::vector<std::unique_ptr<SnowPatch>> snow;
};

}  // namespace WorldTest
