#pragma once
// Two developer keys served by an invisible world object among player 0's moving objects, so it
// sees every tick whatever the player count: Ctrl+F10 saves a screenshot ("screen%02d.psd"),
// Ctrl+F9 toggles wireframe drawing ("Wireframe").

#include <memory>

#include "world/Object.h"

namespace Screenshot {

// The screenshot object's visual: radius 1, draws nothing.
class DummyGModel : public GModel {
public:
    DummyGModel() { radius = 1.0f; }
};

class ScreenshotObject : public MObject {
public:
    ScreenshotObject();
    const vec3& GetLocation() const override;
    void SetLocation(const vec3&) override {}
    // The keys of this tick: Ctrl held and F10 or F9 pressed.
    void Update(const InputSample& sample) override;
    void Render(View&, int) override {}

private:
    std::unique_ptr<DummyGModel> model;
};

// The per-mountain init function: a new object among player 0's moving objects; the object store
// frees it when the mountain is cleared.
void CreateForMountain();

}  // namespace Screenshot
