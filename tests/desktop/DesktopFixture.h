#pragma once
#include <functional>

#include "desktop/PictureProbe.h"
#include "engine/Camera.h"
#include "engine/Material.h"
#include "engine/Mesh.h"
#include "engine/SceneObject.h"
#include "platform/desktop/DesktopRunner.h"
#include "support/EngineFixture.h"

namespace desktop_tests {

// An engine with a scene built by the test, shown in the desktop front end on the test's X
// display. Frames step by a fixed 1/60 s so every run is the same.
class DesktopFixture : public testing_support::EngineFixture {
  protected:
    static constexpr engine::Color kSky{0.55f, 0.78f, 0.95f, 1};

    void SetUp() override;
    // A camera at (0, 0, -10) looking down +Z with the test's sky colour.
    engine::Camera* MakeCamera();
    // Runs `frames` frames in a window of the given size and returns the last one.
    platform::DesktopRunner::Result Show(int frames, const std::function<void()>& beforeFrame = {},
                                         int width = 450, int height = 800);

    // Saves a picture for a person to look at when SKYPAW_TEST_SHOTS names a folder.
    void KeepShot(const engine::Picture& picture);

    static engine::MeshPtr Cube(float size);
    engine::SceneObject* Object(const std::string& name, engine::Vec3 pos,
                                const engine::MeshPtr& mesh, engine::MaterialPtr material);

  private:
    int shots_ = 0;
};

}  // namespace desktop_tests
