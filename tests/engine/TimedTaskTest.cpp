/*
 * Runs coroutine tasks and delayed calls through a real engine, one frame at a time, and checks
 * the exact frame at which they resume, run or get dropped. The component tasks append a frame
 * number or a label after a wait, and the tests advance the clock and compare those records with
 * worked-out values. Where a test ends a task early, it reads counters or reference counts kept
 * outside the component, because the component may be gone by then. The scheduler's own counts
 * then show that nothing is left waiting.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "engine/DownloadRequest.h"
#include "engine/Downloader.h"
#include "engine/Engine.h"
#include "engine/SceneObject.h"
#include "engine/TimedTask.h"
#include "support/EngineFixture.h"
#include "support/TestHttpServer.h"

using namespace engine;

namespace {

std::int64_t FrameNow() { return Engine::Get().frameCount(); }

class Tasker : public Component {
  public:
    // One entry per finished wait. Tests compare the whole list, so a second resume fails them
    // just as a late one does.
    std::vector<std::int64_t> resumedAt;
    std::vector<std::string> steps;
    bool flag = false;

    TimedTask Sleep(double seconds) {
        co_await WaitSeconds(seconds);
        resumedAt.push_back(FrameNow());
    }
    TimedTask Frames(int n) {
        for (int i = 0; i < n; ++i) {
            co_await NextFrame();
            resumedAt.push_back(FrameNow());
        }
    }
    TimedTask UntilFlag() {
        // The predicate captures the component, not a copy of the flag, so a change made between
        // frames is seen the next time it is evaluated.
        co_await WaitUntil([this] { return flag; });
        resumedAt.push_back(FrameNow());
    }
    // Awaits one task that ends without waiting and one that does wait. The labels show that the
    // first lets this body carry on within the same call, while the second suspends it.
    TimedTask Outer() {
        steps.push_back("outer begins");
        co_await StartTask(Quick());
        steps.push_back("outer after quick");
        co_await StartTask(Inner());
        steps.push_back("outer resumes");
        resumedAt.push_back(FrameNow());
    }
    TimedTask Quick() {
        steps.push_back("quick");
        // With no wait in the body, this statement is what makes the function a coroutine.
        co_return;
    }
    TimedTask Inner() {
        steps.push_back("inner begins");
        co_await WaitSeconds(0.1);
        co_await NextFrame();
        steps.push_back("inner ends");
        // Recorded before Outer's own entry, so index 0 of the list is the inner task's frame and
        // index 1 the outer's.
        resumedAt.push_back(FrameNow());
    }
};

using TimedTaskTest = testing_support::EngineFixture;

TEST_F(TimedTaskTest, WaitSecondsResumesAtTheFirstFrameAtOrAfterTheTime) {
    struct Case {
        double dt;
        double wait;
        std::int64_t frame;
    };
    // With steps of 0.05 the clock reads 0.05, 0.10, 0.15, so a wait of 0.12 ends at frame 3. The
    // other waits are whole multiples of the step, such as 30 steps of 1/60 for 0.5, where
    // rounding in the summed time must not cost an extra frame.
    const std::vector<Case> cases = {
        {1.0 / 60, 0.5, 30}, {1.0 / 60, 2.5, 150}, {1.0 / 60, 0.25, 15},
        {0.02, 0.1, 5},      {0.05, 0.12, 3},      {1.0 / 30, 1.0, 30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "dt " << c.dt << " wait " << c.wait);
        // Each case needs a frame count that starts afresh, since the expected frame is an
        // absolute number.
        RestartEngine();
        auto* t = SceneObject::Create("t")->AddComponent<Tasker>();
        t->StartTask(t->Sleep(c.wait));
        // Five spare frames let a late resume be recorded, so a failure shows the wrong frame
        // number instead of an empty list.
        for (int i = 0; i < c.frame + 5 && t->resumedAt.empty(); ++i) Frame(c.dt);
        EXPECT_EQ(t->resumedAt, std::vector<std::int64_t>{c.frame});
    }
}

class StartsInUpdate : public Tasker {
  public:
    std::int64_t startedAt = -1;
    void Update() override {
        // The start value of -1 lets only the first Update start the task; later ones return here.
        if (startedAt >= 0) return;
        startedAt = FrameNow();
        StartTask(Frames(3));
    }
};

TEST_F(TimedTaskTest, NextFrameResumesOnceEachLaterFrame) {
    auto* t = SceneObject::Create("t")->AddComponent<StartsInUpdate>();
    Frames(6);
    // The task starts during frame 1 and must not resume in that same frame, so its three waits
    // end in 2, 3 and 4. Frames 5 and 6 would expose a resume too many.
    ASSERT_EQ(t->startedAt, 1);
    EXPECT_EQ(t->resumedAt, (std::vector<std::int64_t>{2, 3, 4}));
}

TEST_F(TimedTaskTest, WaitUntilResumesInTheFirstPassThePredicateHolds) {
    auto* t = SceneObject::Create("t")->AddComponent<Tasker>();
    t->StartTask(t->UntilFlag());
    Frames(3);
    EXPECT_TRUE(t->resumedAt.empty());
    // Set between frames 3 and 4, so frame 4 is the first that can see it. The two frames after
    // that show the task does not resume again.
    t->flag = true;
    Frames(3);
    EXPECT_EQ(t->resumedAt, std::vector<std::int64_t>{4});
}

class Fetcher : public Component {
  public:
    bool finished = false;
    bool doneAtResume = false;
    std::string body;
    // The address is taken by value so that the coroutine frame owns its text, whatever becomes of
    // the caller's temporary string.
    TimedTask Fetch(std::string url) {
        auto request = DownloadRequest::Get(url);
        request->Send();
        co_await request;
        doneAtResume = request->isDone();
        body = request->text();
        // Set last, so a loop that sees it true can rely on the body and the done state being
        // filled in.
        finished = true;
    }
};

TEST_F(TimedTaskTest, AwaitingADownloadResumesWhenItIsDone) {
    testsupport::TestHttpServer server;
    server.server().set_keep_alive_max_count(
        1);  // so stopping it need not wait for an idle connection
    server.Get("/motd", [](const httplib::Request&, httplib::Response& res) {
        res.set_content("tower of the day", "text/plain");
    });
    ASSERT_TRUE(server.Start());
    ASSERT_EQ(Downloader::Current(), &E().downloader());

    auto* f = SceneObject::Create("f")->AddComponent<Fetcher>();
    f->StartTask(f->Fetch(server.url("/motd")));
    EXPECT_FALSE(f->finished);
    // The server answers in real time while the engine's clock moves by frames, so each pass
    // sleeps a millisecond. Without the sleep the 5000 passes could run out before the reply
    // arrives.
    for (int i = 0; i < 5000 && !f->finished; ++i) {
        Frame();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_TRUE(f->finished);
    EXPECT_TRUE(f->doneAtResume);
    EXPECT_EQ(f->body, "tower of the day");
}

// Ending tasks while they wait must release what their waits hold exactly once.
class Holder : public Component {
  public:
    // Never sent, so the wait on it cannot finish by itself and lasts until the task is ended.
    std::shared_ptr<DownloadRequest> request =
        DownloadRequest::Get("http://127.0.0.1:1/never-sent");
    std::shared_ptr<int> token = std::make_shared<int>(0);
    TimedTask OnDownload() { co_await request; }
    TimedTask OnPredicate() {
        // The lambda owns a share of the token, and the token stays 0, so the wait never ends and
        // keeps the token alive for as long as the predicate exists.
        auto unblocked = [t = token] { return *t > 0; };
        co_await WaitUntil(unblocked);
    }
    TimedTask OnNested() { co_await StartTask(OnPredicate()); }
};

TEST_F(TimedTaskTest, EndingATaskMidWaitReleasesWhatTheWaitHeld) {
    auto* o = SceneObject::Create("holder");
    auto* h = o->AddComponent<Holder>();
    auto request = h->request;
    // A weak pointer, so the test itself does not keep the token alive and can see when the last
    // owner lets go.
    std::weak_ptr<int> token = h->token;
    h->StartTask(h->OnDownload());
    h->StartTask(h->OnNested());
    Frames(2);
    // The download task, the nested task and the predicate task it started make three.
    EXPECT_EQ(E().scheduler().runningTaskCount(), 3u);
    EXPECT_GT(request.use_count(), 2);  // the wait holds the request
    SceneObject::Destroy(o);
    Frames(2);
    EXPECT_EQ(E().scheduler().runningTaskCount(), 0u);
    // The test's own copy is the one left; the component's and the wait's are both gone.
    EXPECT_EQ(request.use_count(), 1);
    EXPECT_TRUE(token.expired());
}

TEST_F(TimedTaskTest, AwaitingAStartedTaskWaitsForItsEnd) {
    auto* t = SceneObject::Create("t")->AddComponent<Tasker>();
    t->StartTask(t->Outer());
    // A started task runs at once up to its first wait; one that never waits lets its caller go on.
    EXPECT_EQ(t->steps, (std::vector<std::string>{"outer begins", "quick", "outer after quick",
                                                  "inner begins"}));
    // Half of the inner task's 0.1 second wait, so no new label may appear yet.
    RunSeconds(0.05);
    EXPECT_EQ(t->steps.size(), 4u);
    RunSeconds(0.5);
    ASSERT_EQ(t->steps.size(), 6u);
    EXPECT_EQ(t->steps[4], "inner ends");
    EXPECT_EQ(t->steps[5], "outer resumes");
    ASSERT_EQ(t->resumedAt.size(), 2u);
    // The outer task may resume in the frame where the inner one ends or in a later one, but not
    // before it.
    EXPECT_GE(t->resumedAt[1], t->resumedAt[0]);
    EXPECT_EQ(E().scheduler().runningTaskCount(), 0u);
}

// Counts resumptions past its waits and coroutine frames released, from outside the component.
struct Tally {
    int reached = 0;
    int released = 0;
};
// Lives as a local in a coroutine frame, so its destructor runs both when the body finishes and
// when a suspended frame is destroyed.
struct Release {
    Tally* tally;
    ~Release() { ++tally->released; }
};

class Sleeper : public Component {
  public:
    explicit Sleeper(Tally* tally) : tally_(tally) {}
    TimedTask Nap() {
        Release r{tally_};
        co_await WaitSeconds(0.1);
        ++tally_->reached;
    }
    TimedTask SwitchOffThenWait() {
        Release r{tally_};
        // The object goes inactive while its own task is still running, so the task has to be
        // ended from within and must not get past the next wait.
        gameObject()->SetActive(false);
        co_await NextFrame();
        ++tally_->reached;
    }
    TimedTask OuterOfSwitchOff() {
        Release r{tally_};
        co_await StartTask(SwitchOffThenWait());
        ++tally_->reached;
    }

  private:
    // Belongs to the test and must outlive the component, whose tasks still write to it while
    // being torn down.
    Tally* tally_;
};

TEST_F(TimedTaskTest, TaskEndsWhenItsObjectIsDestroyedOrDeactivated) {
    struct Case {
        const char* name;
        std::function<void(Sleeper*)> act;
        int tasks;
    };
    const std::vector<Case> cases = {
        {"object destroyed",
         [](Sleeper* s) {
             s->StartTask(s->Nap());
             SceneObject::Destroy(s->gameObject());
         },
         1},
        {"object deactivated",
         [](Sleeper* s) {
             s->StartTask(s->Nap());
             s->gameObject()->SetActive(false);
         },
         1},
        {"parent deactivated",
         [](Sleeper* s) {
             s->StartTask(s->Nap());
             s->transform()->parent()->gameObject()->SetActive(false);
         },
         1},
        {"component destroyed",
         [](Sleeper* s) {
             s->StartTask(s->Nap());
             SceneObject::DestroyComponent(s);
         },
         1},
        {"task deactivates its own object",
         [](Sleeper* s) { s->StartTask(s->SwitchOffThenWait()); }, 1},
        {"nested task deactivates the object",
         [](Sleeper* s) { s->StartTask(s->OuterOfSwitchOff()); }, 2},
        // Never begun: nothing of its body runs, so nothing is there to release.
        {"started on an inactive object",
         [](Sleeper* s) {
             s->gameObject()->SetActive(false);
             s->StartTask(s->Nap());
         },
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RestartEngine();
        Tally tally;
        auto* parent = SceneObject::Create("parent");
        auto* obj = SceneObject::Create("sleeper", parent);
        // Tells whether the object still exists; the plain pointer must not be used once it has
        // been destroyed.
        Ref<SceneObject> alive = obj;
        c.act(obj->AddComponent<Sleeper>(&tally));
        // Three times the length of the nap, so a task that survived would have counted itself as
        // reached.
        RunSeconds(0.3);
        if (alive) {
            // Coming back on does not bring an ended task back.
            parent->SetActive(true);
            obj->SetActive(true);
            RunSeconds(0.3);
        }
        EXPECT_EQ(tally.reached, 0);
        // An exact match catches a frame that leaked as well as one released twice.
        EXPECT_EQ(tally.released, c.tasks);
        EXPECT_EQ(E().scheduler().runningTaskCount(), 0u);
    }
}

class Caller : public Component {
  public:
    explicit Caller(int* runs) : runs_(runs) {}
    std::vector<std::int64_t> ranAt;
    void Op() {
        ++*runs_;
        ranAt.push_back(FrameNow());
    }

  private:
    int* runs_;
};

TEST_F(TimedTaskTest, InvokeRunsOnceAtTheDueFrame) {
    int runs = 0;
    auto* c = SceneObject::Create("c")->AddComponent<Caller>(&runs);
    c->Invoke(&Caller::Op, 0.5);
    // Half a second is due at frame 30, so one frame short of it nothing may have run. The 60
    // frames after that would show a repeat.
    Frames(29);
    EXPECT_EQ(runs, 0);
    Frames(60);
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(c->ranAt, std::vector<std::int64_t>{30});
    EXPECT_EQ(E().scheduler().pendingCallCount(), 0u);

    // Calls due at one time run in the order they were asked for (enough of them that a sort
    // which does not keep that order shows it); an earlier one asked for last runs first.
    std::vector<int> order, expected{40};
    for (int i = 0; i < 40; ++i) {
        // The index is copied because the call runs long after the loop has moved on. No frame
        // passes in between, so all forty share one due time.
        E().scheduler().Schedule(nullptr, E().time() + 0.5, [&order, i] { order.push_back(i); });
        expected.push_back(i);
    }
    E().scheduler().Schedule(nullptr, E().time() + 0.25, [&order] { order.push_back(40); });
    RunSeconds(1);
    EXPECT_EQ(order, expected);
}

TEST_F(TimedTaskTest, InvokeDoesNotRunAfterItsOwnerIsDestroyed) {
    const std::vector<std::pair<const char*, std::function<void(Caller*)>>> cases = {
        {"object", [](Caller* c) { SceneObject::Destroy(c->gameObject()); }},
        {"component", [](Caller* c) { SceneObject::DestroyComponent(c); }},
    };
    for (auto& [name, destroy] : cases) {
        SCOPED_TRACE(name);
        int runs = 0;
        auto* c = SceneObject::Create("c")->AddComponent<Caller>(&runs);
        c->Invoke(&Caller::Op, 0.1);
        // One frame is well short of 0.1 seconds, so the call is still pending when its owner
        // goes.
        Frame();
        destroy(c);
        RunSeconds(0.5);
        EXPECT_EQ(runs, 0);
    }
    EXPECT_EQ(E().scheduler().pendingCallCount(), 0u);
}

TEST_F(TimedTaskTest, CancelInvokeDropsPendingCallsOnly) {
    int runs = 0, otherRuns = 0;
    auto* c = SceneObject::Create("c")->AddComponent<Caller>(&runs);
    auto* other = SceneObject::Create("other")->AddComponent<Caller>(&otherRuns);
    c->Invoke(&Caller::Op, 0.1);
    c->Invoke(&Caller::Op, 0.2);
    other->Invoke(&Caller::Op, 0.1);
    // The other component has the same method pending for the same time and must keep it. The call
    // asked for afterwards shows that cancelling does not block new ones.
    c->CancelInvoke();
    RunSeconds(0.5);
    EXPECT_EQ(runs, 0);
    EXPECT_EQ(otherRuns, 1);
    c->Invoke(&Caller::Op, 0.1);
    RunSeconds(0.5);
    EXPECT_EQ(runs, 1);
}

}  // namespace
