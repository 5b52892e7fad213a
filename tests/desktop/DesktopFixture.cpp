/*
 * Shows scenes built by a test in a real desktop window and checks what comes back. SetUp needs
 * the shared X server before it starts the engine; MakeCamera, Cube and Object then fill the
 * scene, and Show runs it, checks the result and hands the last frame to KeepShot. Show works on
 * the engine that E() holds, so a test can change the scene and show it again.
 */
#include "desktop/DesktopFixture.h"

#include <cstdlib>
#include <string>

#include "desktop/XvfbServer.h"
#include "engine/MeshRenderer.h"
#include "platform/posix/PosixFileSystem.h"

namespace desktop_tests {

using engine::Vec3;

void DesktopFixture::SetUp() {
    auto& x = XvfbServer::Shared();
    // GTEST_SKIP returns from this function alone, so a derived SetUp has to ask IsSkipped()
    // before it touches the engine, which has not been set up.
    if (!x.ready()) GTEST_SKIP() << "No X display for the window: " << x.why();
    EngineFixture::SetUp();
}

engine::Camera* DesktopFixture::MakeCamera() {
    auto* o = engine::SceneObject::Create("Main Camera");
    o->transform().SetPosition({0, 0, -10});
    auto* cam = o->AddComponent<engine::Camera>();
    cam->backgroundColor = kSky;
    return cam;
}

platform::DesktopRunner::Result DesktopFixture::Show(int frames,
                                                     const std::function<void()>& beforeFrame,
                                                     int width, int height) {
    platform::DesktopRunner::Options o;
    o.width = width;
    o.height = height;
    o.frames = frames;
    o.keepLastFrame = true;
    o.fixedFrameTime = 1.0 / 60.0;
    platform::DesktopRunner runner;
    auto r = runner.Run(E(), o, beforeFrame);
    // EXPECT, since ASSERT cannot be used in a function that returns a value. A failed run is
    // still handed back to the caller.
    EXPECT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.lastFrame.width, width);
    EXPECT_EQ(r.lastFrame.height, height);
    KeepShot(r.lastFrame);
    return r;
}

void DesktopFixture::KeepShot(const engine::Picture& picture) {
    // For a person to look at what the test saw: SKYPAW_TEST_SHOTS=DIR keeps each test's last
    // frame as DIR/<suite>.<test>.png.
    const char* dir = std::getenv("SKYPAW_TEST_SHOTS");
    if (!dir || !*dir || picture.width <= 0) return;
    const auto* info = testing::UnitTest::GetInstance()->current_test_info();
    std::string name = dir;
    name.append("/").append(info->test_suite_name()).append(".").append(info->name());
    // The first picture gets no suffix, the second ends in -2 and the third in -3, so several
    // shots from one test do not overwrite each other.
    if (shots_++ > 0) name.append("-").append(std::to_string(shots_));
    platform::PosixFileSystem files;
    picture.SavePng(name.append(".png"), files);
}

engine::MeshPtr DesktopFixture::Cube(float s) {
    auto m = std::make_shared<engine::Mesh>();
    float h = s * 0.5f;
    const Vec3 n[6] = {{0, 0, -1}, {0, 0, 1}, {-1, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, -1, 0}};
    m->submeshes.resize(1);
    for (const Vec3& f : n) {
        // Two axes across the face.
        Vec3 u = std::abs(f.y) > 0.5f ? Vec3{1, 0, 0} : Vec3{0, 1, 0};
        // With v = f x u the corners turn the same way about f on all six faces, so one index
        // pattern winds them all alike.
        Vec3 v = engine::Cross(f, u);
        // Faces share no vertices, because each vertex holds one normal: 6 * 4 = 24 vertices, and
        // the third face's indices start at 8.
        auto base = static_cast<std::uint32_t>(m->positions.size());
        for (auto [a, b] : {std::pair{-1.f, -1.f}, {1.f, -1.f}, {1.f, 1.f}, {-1.f, 1.f}}) {
            m->positions.push_back((f + u * a + v * b) * h);
            m->normals.push_back(f);
        }
        for (std::uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u}) m->submeshes[0].push_back(base + i);
    }
    return m;
}

engine::SceneObject* DesktopFixture::Object(const std::string& name, Vec3 pos,
                                            const engine::MeshPtr& mesh,
                                            engine::MaterialPtr material) {
    auto* o = engine::SceneObject::Create(name);
    o->transform().SetPosition(pos);
    auto* r = o->AddComponent<engine::MeshRenderer>();
    r->mesh = mesh;
    r->materials = {std::move(material)};
    return o;
}

}  // namespace desktop_tests
