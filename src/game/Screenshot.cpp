#include "game/Screenshot.h"

#include "core/Config.h"
#include "core/GameLoop.h"
#include "core/Input.h"
#include "core/ScreenCapture.h"
#include "game/Game.h"
#include "world/Model.h"

namespace Screenshot {

ScreenshotObject::ScreenshotObject() : model(std::make_unique<DummyGModel>()) { visual = model.get(); }

const vec3& ScreenshotObject::GetLocation() const { return ZeroVector; }

void ScreenshotObject::Update(const InputSample&) {
    if (!Input::IsCtrlDown()) return;
    if (Input::WasButtonPressed(ButtonF10)) Render::SaveScreenshot();
    if (Input::WasButtonPressed(ButtonF9)) Config::Toggle("Wireframe");
}

void CreateForMountain() {
    // Player 0 is always below the player count: the object of another player could be left
    // without updates when the count goes down.
    int current = GetCurrentPlayer();
    SetCurrentPlayer(0);
    Model::AddDynamicObject(new ScreenshotObject());
    SetCurrentPlayer(current);
}

namespace {
const bool registered = (Game::RegisterInitFunction(CreateForMountain), true);
}

}  // namespace Screenshot
