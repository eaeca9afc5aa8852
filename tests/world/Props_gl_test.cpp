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
#include "tools/lib/RunMeshes.h"
#include "world/ImageModel.h"
#include "world/MeshModel.h"
#include "world/Model.h"
#include "world/SnowScene.h"
#include "world/StaticLOD.h"
#include "world/StickMan.h"

namespace {

using TestWindow::MountainView;
using WorldTest::ContactSheet;
using WorldTest::SnowScene;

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
    // The boarder's figure follows the props, and the banner and the lift's meshes the figure.
    EXPECT_NE(dynamic_cast<StickMan*>(Model::GetGModel(static_cast<int>(names.size() + 1))), nullptr);
    const std::vector<std::string>& runMeshes = RunMeshes::TableModels();
    for (size_t i = 0; i < runMeshes.size(); ++i)
        EXPECT_NE(dynamic_cast<MeshModel*>(Model::GetGModel(static_cast<int>(names.size() + 2 + i))), nullptr) << runMeshes[i];
    EXPECT_EQ(Model::GetGModel(static_cast<int>(names.size() + 2 + runMeshes.size())), nullptr);
}

class PropsOnScreen : public SnowScene {
protected:
    // Draws model on snow at heading degrees, seen from distance along +x with the camera at
    // eye height; the scene, halved, and how many of its pixels show the prop.
    std::vector<uint8_t> Draw(GModel& model, float heading, float distance, float eye, long* propPixels) {
        const vec3 site = Stage(model, heading, 0, std::max(30.0f, distance * 1.5f));
        return Shoot(site + vec3{-distance, eye, 0}, site + vec3{0, std::min(eye, model.radius * 0.45f), 0}, propPixels);
    }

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
