#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <deque>
#include <thread>

#include "engine/Canvas.h"
#include "engine/Engine.h"
#include "engine/Picture.h"
#include "engine/PictureAsset.h"
#include "engine/PictureMemory.h"
#include "engine/RawImage.h"
#include "engine/SceneObject.h"
#include "engine/ScrollView.h"
#include "engine/SlicedWork.h"
#include "engine/WorkerThreads.h"
#include "engine/ports/BackgroundWork.h"
#include "support/EngineFixture.h"

using engine::Picture;
using engine::PictureAsset;
using engine::PictureMemory;

namespace {

Picture Solid(int w, int h, std::uint8_t shade) {
    Picture p;
    p.width = w;
    p.height = h;
    p.rgba.assign(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4u, shade);
    return p;
}

std::shared_ptr<PictureAsset> Png(int w, int h, int minSide = 1) {
    return PictureAsset::FromBytes(Solid(w, h, 90).EncodePng(), minSide);
}

// Work that runs only when a test says so, to see what the memory hands out and in what order.
class HeldWork : public engine::BackgroundWork {
  public:
    void Post(std::function<void()> job, std::function<void()> done) override {
        queued.emplace_back(std::move(job), std::move(done));
    }
    void Pump() override {}
    int pending() const override { return static_cast<int>(queued.size()); }
    void RunAll() {
        while (!queued.empty()) {
            auto [job, done] = std::move(queued.front());
            queued.pop_front();
            job();
            done();
        }
    }
    std::deque<std::pair<std::function<void()>, std::function<void()>>> queued;
};

// One frame of displays: each shows its picture in its box, then the memory starts decodes and
// the work runs them.
struct Shown {
    std::shared_ptr<PictureAsset> picture;
    int w, h;
};
void ShowFrame(PictureMemory& memory, HeldWork& work, const std::vector<Shown>& shown) {
    for (auto& s : shown) memory.Show(s.picture, s.w, s.h);
    memory.Pump();
    work.RunAll();
}

TEST(PictureScaleTest, ScaledToFitKeepsProportionsAndAveragesWhatEachPixelCovers) {
    struct Case {
        int w, h, boxW, boxH, outW, outH;
    };
    for (const Case& c : {Case{4096, 4096, 230, 230, 230, 230}, Case{4096, 1024, 230, 230, 230, 57},
                          Case{300, 150, 600, 600, 300, 150}, Case{5000, 3, 100, 100, 100, 1},
                          Case{7, 5, 3, 3, 3, 2}}) {
        Picture out = Picture::ScaledToFit(Solid(c.w, c.h, 77), c.boxW, c.boxH);
        EXPECT_EQ(out.width, c.outW) << c.w << "x" << c.h;
        EXPECT_EQ(out.height, c.outH) << c.w << "x" << c.h;
        ASSERT_EQ(out.rgba.size(), static_cast<std::size_t>(c.outW) * c.outH * 4u);
        for (auto v : out.rgba) ASSERT_EQ(v, 77);  // one colour stays that colour
    }
    // Two columns of 0 and 200 become their mean; the rows keep their own values.
    Picture stripes = Solid(4, 2, 0);
    for (int x : {1, 3})
        for (int y : {0, 1})
            for (int i = 0; i < 4; ++i)
                stripes.rgba[static_cast<std::size_t>((y * 4 + x) * 4 + i)] = 200;
    Picture half = Picture::ScaledToFit(stripes, 2, 2);
    ASSERT_EQ(half.width, 2);
    ASSERT_EQ(half.height, 1);
    for (auto v : half.rgba) EXPECT_EQ(v, 100);
}

TEST(PictureMemoryTest, APictureIsDecodedAtTheSizeItIsShownAndAgainOnlyForALargerBox) {
    HeldWork work;
    PictureMemory memory(work);
    auto p = Png(400, 200);
    EXPECT_EQ(p->pixels(), nullptr);  // nothing decoded before a display asks
    ShowFrame(memory, work, {{p, 100, 100}});
    ASSERT_NE(p->pixels(), nullptr);
    EXPECT_EQ(p->pixels()->width, 100);
    EXPECT_EQ(p->pixels()->height, 50);
    EXPECT_EQ(memory.held(), 100u * 50u * 4u);
    ShowFrame(memory, work, {{p, 80, 80}});  // smaller: what is held does
    EXPECT_EQ(memory.decodesStarted(), 1);
    ShowFrame(memory, work, {{p, 300, 300}});
    EXPECT_EQ(p->pixels()->width, 300);
    ShowFrame(memory, work, {{p, 1000, 1000}});  // the whole picture fits: it is kept whole
    EXPECT_EQ(p->pixels()->width, 400);
    ShowFrame(memory, work, {{p, 4000, 4000}});
    EXPECT_EQ(memory.decodesStarted(), 3);
    EXPECT_EQ(memory.held(), 400u * 200u * 4u);

    // A box of another shape than the picture: the side that binds sets the size, and a box
    // larger on that side alone is a larger box.
    auto q = Png(400, 200);
    ShowFrame(memory, work, {{q, 500, 100}});
    ASSERT_NE(q->pixels(), nullptr);
    EXPECT_EQ(q->pixels()->width, 200);
    EXPECT_EQ(q->pixels()->height, 100);
    ShowFrame(memory, work, {{q, 200, 100}});  // the same fit in a narrower box: what is held does
    EXPECT_EQ(memory.decodesStarted(), 4);
    ShowFrame(memory, work, {{q, 500, 150}});  // taller alone
    EXPECT_EQ(memory.decodesStarted(), 5);
    EXPECT_EQ(q->pixels()->width, 300);
    EXPECT_EQ(q->pixels()->height, 150);
}

TEST(PictureMemoryTest, TheLeastRecentlyShownGoFirstAndWhatIsOnScreenStays) {
    HeldWork work;
    const std::size_t one = 100u * 100u * 4u;
    PictureMemory memory(work, 3 * one);
    std::vector<std::shared_ptr<PictureAsset>> p;
    for (int i = 0; i < 5; ++i) p.push_back(Png(100, 100));
    // Shown one after another, a few frames each.
    for (int i = 0; i < 4; ++i)
        for (int f = 0; f < 3; ++f)
            ShowFrame(memory, work, {{p[static_cast<std::size_t>(i)], 100, 100}});
    EXPECT_EQ(memory.held(), 3 * one);
    EXPECT_EQ(p[0]->pixels(), nullptr);  // the oldest went
    for (int i = 1; i < 4; ++i) EXPECT_NE(p[static_cast<std::size_t>(i)]->pixels(), nullptr);
    // Showing p[1] again makes p[2] the oldest.
    ShowFrame(memory, work, {{p[1], 100, 100}});
    for (int f = 0; f < 3; ++f) ShowFrame(memory, work, {{p[4], 100, 100}});
    EXPECT_EQ(p[2]->pixels(), nullptr);
    EXPECT_NE(p[1]->pixels(), nullptr);
    // Five on screen at once exceed the budget, yet none of them is dropped while shown.
    for (int f = 0; f < 4; ++f)
        ShowFrame(memory, work,
                  {{p[0], 100, 100},
                   {p[1], 100, 100},
                   {p[2], 100, 100},
                   {p[3], 100, 100},
                   {p[4], 100, 100}});
    for (auto& x : p) EXPECT_NE(x->pixels(), nullptr);
    // Once they are off screen the memory is back within its budget.
    for (int f = 0; f < 3; ++f) ShowFrame(memory, work, {{p[4], 100, 100}});
    memory.SetBudget(3 * one);
    EXPECT_LE(memory.held(), 3 * one);
    EXPECT_NE(p[4]->pixels(), nullptr);
}

TEST(PictureMemoryTest, DecodesRunAFewAtATimeNewestAskedFirstAndForgottenRequestsAreDropped) {
    HeldWork work;
    PictureMemory memory(work, PictureMemory::kDefaultBudgetBytes, 2);
    std::vector<std::shared_ptr<PictureAsset>> p;
    for (int i = 0; i < 6; ++i) p.push_back(Png(40, 40));
    // Frame 1 asks for 0..3, frame 2 for 4 and 5 only.
    for (int i = 0; i < 4; ++i) memory.Show(p[static_cast<std::size_t>(i)], 40, 40);
    memory.Pump();
    EXPECT_EQ(work.pending(), 2);
    EXPECT_EQ(memory.decoding(), 2);
    memory.Show(p[4], 40, 40);
    memory.Show(p[5], 40, 40);
    memory.Pump();
    EXPECT_EQ(work.pending(), 2);  // none more while two run
    work.RunAll();
    memory.Pump();
    work.RunAll();
    // The two asked last came next, not the two left from the first frame.
    EXPECT_NE(p[4]->pixels(), nullptr);
    EXPECT_NE(p[5]->pixels(), nullptr);
    auto firstFour = [&] {
        int n = 0;
        for (int i = 0; i < 4; ++i) n += p[static_cast<std::size_t>(i)]->pixels() != nullptr;
        return n;
    };
    EXPECT_EQ(firstFour(), 2);
    // A request no display repeats while the decoders are busy is dropped.
    PictureMemory one(work, PictureMemory::kDefaultBudgetBytes, 1);
    auto a = Png(40, 40), b = Png(40, 40);
    one.Show(a, 40, 40);
    one.Show(b, 40, 40);
    for (int f = 0; f < PictureMemory::kForgetFrames + 2; ++f) one.Pump();  // the first still runs
    work.RunAll();
    one.Pump();
    work.RunAll();
    EXPECT_EQ(one.decodesStarted(), 1);
    EXPECT_EQ((a->pixels() != nullptr) + (b->pixels() != nullptr), 1);
}

TEST(PictureMemoryTest, UnusablePicturesFailWithAReasonAndShowNothing) {
    HeldWork work;
    PictureMemory memory(work);
    auto notAPicture = PictureAsset::FromBytes({'G', 'I', 'F', '8', '9', 'a', 0, 0});
    EXPECT_TRUE(notAPicture->failed());  // the header alone tells
    auto tooSmall = Png(16, 16, 21);
    auto missing = PictureAsset::FromSource("gone.png", [](std::string* why) {
        *why = "no such file";
        return std::shared_ptr<const std::vector<std::uint8_t>>();
    });
    auto good = PictureAsset::Of(std::make_shared<Picture>(Solid(8, 8, 1)));
    for (int f = 0; f < 2; ++f)
        ShowFrame(memory, work, {{notAPicture, 50, 50}, {tooSmall, 50, 50}, {missing, 50, 50}});
    EXPECT_TRUE(tooSmall->failed());
    EXPECT_EQ(tooSmall->width(), 16);
    EXPECT_NE(tooSmall->error().find("too small"), std::string::npos);
    EXPECT_TRUE(missing->failed());
    EXPECT_EQ(missing->error(), "no such file");
    for (auto& p : {notAPicture, tooSmall, missing}) {
        EXPECT_EQ(memory.Show(p, 50, 50), nullptr);
        EXPECT_EQ(p->pixels(), nullptr);
    }
    EXPECT_EQ(memory.held(), 0u);
    // A picture given decoded needs no memory at all.
    EXPECT_EQ(memory.Show(good, 4, 4), good->pixels());
    EXPECT_EQ(good->pixels()->width, 8);
}

TEST(BackgroundWorkTest, WorkersRunJobsAwayFromTheFrameAndHandThemBackInPump) {
    engine::WorkerThreads workers(2);
    const auto main = std::this_thread::get_id();
    std::atomic<int> offMain{0};
    int done = 0;
    for (int i = 0; i < 8; ++i)
        workers.Post([&] { offMain += std::this_thread::get_id() != main; },
                     [&] {
                         EXPECT_EQ(std::this_thread::get_id(), main);
                         ++done;
                     });
    workers.Post([] { throw std::runtime_error("broken job"); }, [&] { ++done; });
    EXPECT_EQ(done, 0);  // nothing comes back outside Pump
    for (int i = 0; i < 2000 && workers.pending() > 0; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        workers.Pump();
    }
    EXPECT_EQ(workers.pending(), 0);
    EXPECT_EQ(offMain, 8);
    EXPECT_EQ(done, 9);  // a job that throws still hands back its completion
}

TEST(BackgroundWorkTest, WithoutThreadsEachPumpRunsOneJob) {
    engine::SlicedWork sliced;
    std::vector<int> order;
    for (int i = 0; i < 3; ++i)
        sliced.Post([&order, i] { order.push_back(i); }, [&order, i] { order.push_back(10 + i); });
    sliced.Pump();
    EXPECT_EQ(order, (std::vector<int>{0, 10}));
    sliced.Pump();
    sliced.Pump();
    EXPECT_EQ(order, (std::vector<int>{0, 10, 1, 11, 2, 12}));
    EXPECT_EQ(sliced.pending(), 0);
}

// The engine on a platform without threads, where the frame itself runs the decodes.
class RawImageTest : public testing_support::EngineFixture {
  protected:
    engine::EngineConfig MakeConfig() override {
        auto cfg = EngineFixture::MakeConfig();
        cfg.work = std::make_shared<engine::SlicedWork>();
        return cfg;
    }
};

TEST_F(RawImageTest, ARawImageShowsItsPictureAtItsOwnSizeOnlyWhenItIsAboutToBeSeen) {
    auto* canvas = engine::SceneObject::Create("Canvas");
    canvas->AddComponent<engine::Canvas>();
    auto* scrollObj = engine::SceneObject::Create("Scroll", canvas);
    auto* scroll = scrollObj->AddComponent<engine::ScrollView>();
    scroll->rect = {0, 0, 400, 400};
    scroll->contentSize = {400, 4000};
    auto make = [&](float y) {
        auto* o = engine::SceneObject::Create("Tile", scrollObj);
        auto* raw = o->AddComponent<engine::RawImage>();
        raw->rect = {0, y, 200, 100};
        raw->picture = Png(1000, 1000);
        return raw;
    };
    auto* near = make(500);  // just below the view: about to be seen
    auto* far = make(3000);  // far down the content
    Frames(4);
    ASSERT_NE(near->texture, nullptr);
    // The box is 200x100 reference units, and the headless screen is the reference size.
    EXPECT_EQ(near->texture->width, 100);
    EXPECT_EQ(near->texture->height, 100);
    EXPECT_EQ(far->texture, nullptr);
    EXPECT_EQ(far->picture->pixels(), nullptr);
    scroll->scrollOffset.y = 2800;
    Frames(4);
    EXPECT_NE(far->texture, nullptr);
}

}  // namespace
