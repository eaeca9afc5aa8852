// A heli-drop played on Brenvale: the map from the helicopter, the left button dropping the
// marker on the south face under the cursor, Return putting the boarder there on the heli-drop
// run's introduction, and a key on through the countdown to the ride from the drop.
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

TEST_F(HeliDropRide, TheRideStartsWhereTheMapDroppedTheBoarder) {
    SelectProfile("Ada");
    Tick();  // the idle slots to the attract screen, whose demo aims the camera, as at start-up
    UI::SetMode(UI::ModeHeliDrop, Now());
    Input::SetMouse(320, 300, 1);  // below the middle: the south face, toward the helicopter
    Tick();  // the cursor there
    SaveFrame("helidrop_ride_map.ppm");  // the pick through it
    Tick();  // the marker under it
    Input::SetMouse(320, 300, 0);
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
    EXPECT_TRUE(Boarder()->running);
    EXPECT_EQ(UI::GetModeForPlayer(0), UI::ModePlaying) << "on its feet";
    EXPECT_LT(vec3::Magnitude(at - drop), 50.0f) << "from there, not from a run's start";
}

}  // namespace
