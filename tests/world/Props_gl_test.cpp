// The mountain's props in the running game: Brenvale's load builds every model of its table, and
// each prop drawn through its loader on a patch of snow, from two sides, goes to a contact sheet
// in the test output (props_contact_sheet.ppm); the level-of-detail tree shows its mesh near and
// its image far.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "core/GameLoop.h"
#include "core/RenderState.h"
#include "support/MountainView.h"
#include "support/TestEnvironment.h"
#include "tools/lib/Props.h"
#include "world/ImageModel.h"
#include "world/MeshModel.h"
#include "world/Model.h"
#include "world/StaticLOD.h"

namespace {

using TestWindow::MountainView;
using TestWindow::Rgba;

class BrenvaleProps : public MountainView {
protected:
    std::string Mountain() const override { return "Brenvale"; }
};

TEST_F(BrenvaleProps, TheLoadBuildsEveryModelOfTheTable) {
    const std::vector<std::string>& names = Props::TableModels();
    for (size_t i = 0; i < names.size(); ++i) {
        GModel* model = Model::GetGModel(static_cast<int>(i + 1));
        ASSERT_NE(model, nullptr) << names[i];
        EXPECT_GT(model->radius, 0.5f) << names[i];
        const std::string extension = names[i].substr(names[i].rfind('.') + 1);
        const bool kind = extension == "psd"   ? dynamic_cast<GStamp*>(model) != nullptr
                          : extension == "qvm" ? dynamic_cast<MeshModel*>(model) != nullptr
                                               : dynamic_cast<StaticLOD*>(model) != nullptr;
        EXPECT_TRUE(kind) << names[i] << " is not the model its extension names";
    }
    EXPECT_EQ(Model::GetGModel(static_cast<int>(names.size() + 1)), nullptr);
}

// A square of snow on the ground round the prop, untextured.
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

// Tiles of half the screen's size, four to a row.
class ContactSheet {
public:
    static constexpr int Columns = 4, TileWidth = 320, TileHeight = 240;

    void AddTile(const std::vector<uint8_t>& rgb) {
        tiles.push_back(rgb);
    }
    void Save(const std::string& path) const {
        const int rows = static_cast<int>((tiles.size() + Columns - 1) / Columns);
        const int width = Columns * TileWidth, height = rows * TileHeight;
        std::vector<uint8_t> sheet(static_cast<size_t>(width) * height * 3, 40);
        for (size_t t = 0; t < tiles.size(); ++t) {
            const int x0 = static_cast<int>(t % Columns) * TileWidth, y0 = static_cast<int>(t / Columns) * TileHeight;
            for (int y = 0; y < TileHeight; ++y)
                for (int x = 0; x < TileWidth * 3; ++x)
                    sheet[(static_cast<size_t>(y0 + y) * width + x0) * 3 + x] = tiles[t][static_cast<size_t>(y) * TileWidth * 3 + x];
        }
        FILE* file = fopen(path.c_str(), "wb");
        ASSERT_NE(file, nullptr) << path;
        fprintf(file, "P6\n%d %d\n255\n", width, height);
        fwrite(sheet.data(), 1, sheet.size(), file);
        EXPECT_EQ(fclose(file), 0) << path;
    }

private:
    std::vector<std::vector<uint8_t>> tiles;
};

const float SkyRed = 0.62f, SkyGreen = 0.73f, SkyBlue = 0.86f;

class PropsOnScreen : public MountainView {
protected:
    void SetUp() override {
        MountainView::SetUp();
        glClearColor(SkyRed, SkyGreen, SkyBlue, 1);
        // The models leave blending as the world's drawing before them set it: opaque.
        Render::DisableAdditiveBlend();
    }
    void TearDown() override {
        Model::Clear();  // the objects, before the snow they stand on goes
        glClearColor(0, 0, 0, 0);
        MountainView::TearDown();
    }

    // Draws model on snow at heading degrees, seen from distance along +x with the camera at
    // eye height; the scene, halved, and how many of its pixels show the prop. Each drawing has
    // a site of its own, beyond the draw distance of the others.
    std::vector<uint8_t> Draw(GModel& model, float heading, float distance, float eye, long* propPixels) {
        const vec3 site = {-30000 + 2000 * static_cast<float>(sites++), 0, 3000};  // inside a quadrant
        snow.push_back(std::make_unique<SnowPatch>(std::max(30.0f, distance * 1.5f)));
        Model::AddStaticObject(new Placed(site, 0, snow.back().get()));
        Model::AddStaticObject(new Placed(site, heading, &model));
        const vec3 camera = site + vec3{-distance, eye, 0};
        vec3 forward = site + vec3{0, std::min(eye, model.radius * 0.45f), 0} - camera;
        vec3::Normalize(forward);
        vec3 up = YAxis - forward * forward.y;  // square to the view, as the view needs
        vec3::Normalize(up);
        PlaceCamera(camera, forward, up);
        DrawFrame();
        std::vector<uint8_t> tile(static_cast<size_t>(ContactSheet::TileWidth) * ContactSheet::TileHeight * 3);
        *propPixels = 0;
        for (int y = 0; y < ContactSheet::TileHeight; ++y) {
            for (int x = 0; x < ContactSheet::TileWidth; ++x) {
                int sum[3] = {0, 0, 0};
                for (int k = 0; k < 4; ++k) {
                    const Rgba p = ScenePixel(2 * x + (k & 1), 2 * y + (k >> 1));
                    sum[0] += p.r, sum[1] += p.g, sum[2] += p.b;
                    // Neither sky nor snow: the prop (the snow is bluish white, the sky pale blue).
                    const bool sky = abs(p.r - static_cast<int>(SkyRed * 255)) < 4 && abs(p.b - static_cast<int>(SkyBlue * 255)) < 4;
                    const bool snowy = p.b > 170 && p.b >= p.r && p.r > 160 && p.b - p.r < 60;
                    *propPixels += !sky && !snowy;
                }
                for (int c = 0; c < 3; ++c) tile[(static_cast<size_t>(y) * ContactSheet::TileWidth + x) * 3 + c] = static_cast<uint8_t>(sum[c] / 4);
            }
        }
        return tile;
    }

    int sites = 0;
    std::vector<std::unique_ptr<SnowPatch>> snow;
    std::vector<std::unique_ptr<GModel>> models;
};

TEST_F(PropsOnScreen, EveryPropDrawsThroughItsLoaderOntoTheContactSheet) {
    ContactSheet sheet;
    for (const std::string& name : Props::TableModels()) {
        models.emplace_back(Model::LoadGModel(name.c_str()));
        GModel* model = models.back().get();
        ASSERT_NE(model, nullptr) << name;
        const bool stamp = dynamic_cast<GStamp*>(model) != nullptr;
        const float distance = 0.85f * model->radius + 2.0f;
        for (float heading : stamp ? std::vector<float>{0} : std::vector<float>{0, 140}) {
            long pixels = 0;
            sheet.AddTile(Draw(*model, heading, distance, model->radius * 0.45f, &pixels));
            EXPECT_GT(pixels, 640 * 480 / 50) << name << " at heading " << heading << " shows too little";
            EXPECT_GT(Model::GetTriangleCount(), stamp ? 1 : 20) << name;
        }
    }
    sheet.Save(TestEnvironment::OutputDir() + "/props_contact_sheet.ppm");
}

TEST_F(PropsOnScreen, TheLevelOfDetailTreeShowsItsMeshNearAndItsImageFar) {
    models.emplace_back(Model::LoadGModel("fir.lod"));
    GModel* lod = models.back().get();
    ContactSheet sheet;
    struct Case {
        float distance;
        bool mesh;
    };
    for (const Case& c : {Case{25, true}, Case{59, true}, Case{62, false}, Case{120, false}}) {
        long pixels = 0;
        sheet.AddTile(Draw(*lod, 0, c.distance, 6, &pixels));
        EXPECT_GT(pixels, 0) << c.distance;
        // Each depth pass that reaches the tree draws it: the mesh's faces or the image's two.
        if (c.mesh) {
            EXPECT_GT(Model::GetTriangleCount(), 100) << c.distance;
        } else {
            EXPECT_LE(Model::GetTriangleCount(), 4) << c.distance;
        }
    }
    sheet.Save(TestEnvironment::OutputDir() + "/props_fir_lod.ppm");
}

}  // namespace
