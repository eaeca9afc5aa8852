// A heli-drop played on Brenvale: the map from the helicopter, the left button dropping the
// marker at the foot of the south face under the cursor, Return putting the boarder there on the heli-drop
// run's introduction, and a key on through the countdown to the ride down from the drop.
#include <gtest/gtest.h>

#include "core/Input.h"
#include "game/Game.h"
#include "game/HeliDrop.h"
#include "game/UI.h"
#include "support/RunFixture.h"
#include "terrain/Terrain.h"
#include "world/Snowboarder.h"

namespace {

using HeliDropRide = TestWindow::RunFixture;

TEST_F(HeliDropRide, TheBoarderRidesDownFromWhereTheMapDroppedIt) {
    SelectProfile("Ada");
    UI::SetMode(UI::ModeHeliDrop, Now());
    Input::SetMouse(320, 420, 1);  // low on the screen: the foot of the south face, near the helicopter
    Tick();  // the cursor there
    SaveFrame("helidrop_ride_map.ppm");  // the pick through it
    Tick();  // the marker under it
    Input::SetMouse(320, 420, 0);
    const vec3 drop = HeliDrop::GetDropPoint();
    const vec3 heli = HeliDrop::GetHeliCam()->GetLocation(), centre = HeliDrop::GetCentre();
    EXPECT_GT(vec3::Dot(drop - centre, heli - centre), 0.0f) << "between the map's centre and the helicopter";
    EXPECT_NEAR(drop.y, Terrain::GetHeight(drop), 0.01f);

    Press(ButtonReturn);
    EXPECT_EQ(UI::GetModeForPlayer(0), UI::ModeRunFlyover) << "on to the run's introduction";
    EXPECT_EQ(Game::GetCurrentRun(), -1);
    ASSERT_NE(Boarder(), nullptr);
    EXPECT_NEAR(Boarder()->GetLocation().x, drop.x, 0.01f) << "put a unit above the drop";
    EXPECT_NEAR(Boarder()->GetLocation().y, drop.y + 1.0f, 0.01f);
    SaveFrame("helidrop_ride_intro.ppm");

    Tick();
    Press(ButtonReturn);
    ASSERT_EQ(UI::GetModeForPlayer(0), UI::ModeCountdown);
    ASSERT_TRUE(TickUntilMode(UI::ModePlaying, 5000));
    TickFor(2000);
    SaveFrame("helidrop_ride.ppm");
    const vec3 at = Boarder()->GetLocation();
    EXPECT_LT(at.y, drop.y - 1.0f) << "riding down from the drop";
    EXPECT_LT(vec3::Magnitude(at - drop), 200.0f) << "from there, not from a run's start";
}

}  // namespace
