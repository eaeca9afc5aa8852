// The terrain's texture levels: the viewer over a square, the near and far edges along the axis
// on which the viewer is farther out, the divisor, and the farthest level.
#include <gtest/gtest.h>

#include "terrain/TerrainMeshRender.h"

namespace {

struct LevelCase {
    const char* what;
    int vx, vz, divisor, x0, z0, c;
    int level;
    bool same;
};

TEST(TerrainTextureLevel, FollowsTheDistancesOfTheNearAndFarEdges) {
    const LevelCase cases[] = {
        {"viewer inside", 10, 20, 6, 0, 0, 6, 4, false},
        {"viewer on the far corner", 64, 64, 6, 0, 0, 6, 4, false},
        {"near 100, far 356: 5 and 6", 0, 0, 6, 100, 0, 8, 5, false},
        {"near 100, far 164: both 5", 0, 0, 6, 100, -40, 6, 5, true},
        {"just below 96: 4", 0, 0, 6, 95, 0, 4, 4, false},
        {"96 to 191: 5", 0, 0, 6, 96, 0, 4, 5, true},
        {"along z, farther out there: 200 and 264", 0, 0, 6, 0, 200, 6, 6, true},
        {"over it in x, beyond in z: 300 and 428", 0, 0, 6, -50, 300, 7, 6, false},
        {"west, the near edge 76 and the far 1100", 0, 0, 6, -1100, -300, 10, 4, false},
        {"divisor 1: 100 is 7", 0, 0, 1, 100, 0, 4, 7, true},
        {"divisor 10: 160 is 5", 0, 0, 10, 160, 0, 4, 5, true},
        {"the farthest level is 15", 0, 0, 6, 1000000, 0, 10, 15, true},
    };
    for (const LevelCase& c : cases) {
        bool same = !c.same;
        EXPECT_EQ(TerrainMesh::TextureLevel(c.vx, c.vz, c.divisor, c.x0, c.z0, c.c, &same), c.level) << c.what;
        EXPECT_EQ(same, c.same) << c.what;
    }
}

}  // namespace
