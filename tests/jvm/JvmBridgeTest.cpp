// The bridge over a real Java virtual machine: look-up by name and argument list, texts and
// numbers both ways, exceptions, references and threads.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "JvmTestMachine.h"
#include "engine/ports/JavaBridge.h"
#include "platform/headless/HeadlessSystem.h"
#include "platform/jvm/JvmJavaBridge.h"
#include "platform/jvm/ModifiedUtf8.h"

namespace jvm_test {
namespace {

using engine::JavaException;
using engine::JavaObject;
using engine::JavaValue;
using ObjectPtr = std::shared_ptr<JavaObject>;

// The name is written with dots, the form CallStatic takes; the same name with slashes raises
// ClassNotFoundException, as a case further down shows.
constexpr const char* kProbe = "com.skypaw.probe.Probe";

// A new bridge and a new data folder serve each test, while the Java machine underneath is shared
// by the whole program. Static state in the Java classes therefore carries over from one test to
// the next, so tests compare against a value read beforehand or avoid fixing the number.
class JvmBridgeTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::random_device rd;
        // The random number keeps two runs of this program at the same time out of each other's
        // folder.
        dir_ = std::filesystem::temp_directory_path() / ("skypaw-jvm-" + std::to_string(rd()));
        std::filesystem::create_directories(dir_);
        platform::JvmJavaBridge::Options o;
        // The bridge is given a pointer into os_, so os_ must outlive bridge_. It does: TearDown
        // drops the bridge first, and os_ is also declared ahead of it, so it is destroyed later.
        o.device.files = &os_.files();
        o.device.dataDir = dir_.string();
        o.vm = TestMachineOptions();
        std::string error;
        // Called for its effect: if the machine cannot start, this throws with the reason before a
        // bridge is asked for. Create then gets the same machine options.
        TestMachine();
        bridge_ = platform::JvmJavaBridge::Create(o, error);
        ASSERT_TRUE(bridge_) << error;
    }
    void TearDown() override {
        // The bridge goes before the folder it was given as its data directory.
        bridge_.reset();
        std::error_code ec;
        // The overload with an error code does not throw, so a folder that cannot be removed does
        // not fail a test that passed.
        std::filesystem::remove_all(dir_, ec);
    }
    JavaValue Static(const std::string& method, const std::vector<JavaValue>& args = {}) {
        return bridge_->CallStatic(kProbe, method, args);
    }
    std::string Text(const std::string& method, const std::vector<JavaValue>& args) {
        // std::get throws std::bad_variant_access when the result is not a text. A null Java text
        // comes back as an empty ObjectPtr, so it fails here rather than passing as "".
        return std::get<std::string>(Static(method, args));
    }
    // What a failing call raised.
    template <typename Fn>
    static std::string Raised(Fn&& fn) {
        // JavaException is the one type caught. Anything else leaves through here and fails the
        // test, so an error that the bridge did not turn into a Java one cannot be mistaken for a
        // Java failure.
        try {
            fn();
        } catch (const JavaException& e) {
            return e.what();
        }
        return "nothing raised";
    }

    platform::HeadlessSystem os_;
    std::filesystem::path dir_;
    std::unique_ptr<platform::JvmJavaBridge> bridge_;
};

TEST_F(JvmBridgeTest, TextsArriveAsTheirCharactersAndComeBackUnchanged) {
    const struct {
        const char* name;
        // A std::string and not a pointer, because one text holds a NUL byte and needs its length
        // kept.
        std::string utf8;
        std::string units;  // the UTF-16 units Java received
    } cases[] = {
        {"plain", "Shop", "0053 0068 006f 0070"},
        {"empty", "", ""},
        {"a NUL inside", std::string("a\0b", 3), "0061 0000 0062"},
        {"accents", "Caf\xc3\xa9 \xc3\xbc", "0043 0061 0066 00e9 0020 00fc"},
        {"three bytes", "\xe2\x82\xac\xe6\x97\xa5", "20ac 65e5"},
        {"outside the BMP", "\xf0\x9f\x90\xb6!", "d83d dc36 0021"},
    };
    // For the text outside the BMP, U+1F436 less 0x10000 is 0xf436. Its upper ten bits are 0x3d,
    // giving d83d, and its lower ten are 0x36, giving dc36.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // This checks the way in alone. The echo below would also pass if both conversions were
        // wrong in ways that cancel out.
        EXPECT_EQ(Text("units", {c.utf8}), c.units);
        EXPECT_EQ(Text("echo", {c.utf8}), c.utf8);
    }
}

TEST_F(JvmBridgeTest, TextsNeitherSideCanCarryBecomeReplacementCharacters) {
    // Bytes that are not UTF-8 on the way in; halves of a pair alone on the way out.
    EXPECT_EQ(Text("units", {std::string("a\xff"
                                         "b")}),
              "0061 fffd 0062");
    // These three bytes would spell the lone half d83d, which UTF-8 does not allow. The whole
    // sequence is rejected byte by byte, hence three replacement characters and not one.
    EXPECT_EQ(Text("units", {std::string("\xed\xa0\xbd")}), "fffd fffd fffd");
    // d83d opens a pair, but 0062 is no second half. The half alone is replaced and the "b" after
    // it survives.
    EXPECT_EQ(Text("fromUnits", {std::string("0061 d83d 0062")}),
              "a\xef\xbf\xbd"
              "b");
    EXPECT_EQ(Text("fromUnits", {std::string("dc36")}), "\xef\xbf\xbd");
    EXPECT_EQ(Text("fromUnits", {std::string("d83d dc36")}), "\xf0\x9f\x90\xb6");
    // The conversion itself, both ways, for the texts above.
    EXPECT_EQ(platform::ToModifiedUtf8(std::string("a\0b", 3)),
              "a\xc0\x80"
              "b");
    // Modified UTF-8 encodes the two UTF-16 halves separately, three bytes each: d83d becomes ed
    // a0 bd and dc36 becomes ed b0 b6. The four bytes of standard UTF-8 thus grow to six.
    EXPECT_EQ(platform::ToModifiedUtf8("\xf0\x9f\x90\xb6"), "\xed\xa0\xbd\xed\xb0\xb6");
    EXPECT_EQ(platform::FromModifiedUtf8("\xed\xa0\xbd\xed\xb0\xb6"), "\xf0\x9f\x90\xb6");
    // The pair c0 80 stands for NUL in modified UTF-8, which leaves the zero byte free to end the
    // string. Coming back it is a real zero byte, so the expected text is built with its length of
    // 3.
    EXPECT_EQ(platform::FromModifiedUtf8("a\xc0\x80"
                                         "b"),
              std::string("a\0b", 3));
}

TEST_F(JvmBridgeTest, NumbersKeepEveryBitBothWays) {
    constexpr auto kMin64 = std::numeric_limits<std::int64_t>::min();
    constexpr auto kMax64 = std::numeric_limits<std::int64_t>::max();
    // 1 << 40 would be lost if a value passed through 32 bits. The list stops at kMax64 - 1
    // because v + 1 is computed in C++ here, where signed overflow is undefined; kMax64 has its
    // own check below with the wrapped result written out.
    for (std::int64_t v : {std::int64_t{0}, std::int64_t{1} << 40, kMin64, kMax64 - 1})
        EXPECT_EQ(std::get<std::int64_t>(Static("plusOne", {v})), v + 1) << v;
    // Java's long arithmetic wraps.
    EXPECT_EQ(std::get<std::int64_t>(Static("plusOne", {kMax64})), kMin64);
    // The lowest value is -2147483647 and not one less, since negating -2147483648 overflows an
    // int.
    for (int v : {0, 7, -2147483647, 2147483647})
        EXPECT_EQ(std::get<int>(Static("negate", {v})), -v) << v;
    // An int widens to a long parameter; a boolean comes back as 0 or 1.
    EXPECT_EQ(std::get<std::int64_t>(Static("plusOne", {41})), 42);
    EXPECT_EQ(std::get<int>(Static("isEven", {4})), 1);
    EXPECT_EQ(std::get<int>(Static("isEven", {3})), 0);
}

TEST_F(JvmBridgeTest, OverloadsAndObjectsAreChosenAsJavaWould) {
    EXPECT_EQ(Text("pick", {std::string("x")}), "CharSequence");
    // Of the overloads seen here, Object could take a boxed Integer too. Java tries widening
    // before boxing, so the long one wins.
    EXPECT_EQ(Text("pick", {5}), "long");
    auto made = std::get<ObjectPtr>(Static("make", {std::string("m\xc3\xa9")}));
    ASSERT_TRUE(made);
    EXPECT_EQ(made->ClassName(), kProbe);
    // The object is a Probe, and the widest overload is the one that accepts it.
    EXPECT_EQ(Text("pick", {made}), "Object");
    EXPECT_EQ(Text("kind", {made}), kProbe);
    // An empty pointer is passed as Java's null and is not refused as a missing argument.
    EXPECT_EQ(Text("kind", {ObjectPtr()}), "null");
    // Instance methods, with a text, an int and a long.
    EXPECT_EQ(std::get<std::string>(made->Call("join", {std::string("a"), 2, std::int64_t{3}})),
              "m\xc3\xa9:a:2:3");
    // A null text comes back as a null reference; a void method as no value.
    EXPECT_EQ(std::get<ObjectPtr>(Static("nullText")), nullptr);
    EXPECT_TRUE(std::holds_alternative<std::monostate>(Static("nothing")));
}

TEST_F(JvmBridgeTest, TheRunningActivityIsAStaticFieldOfThePlayer) {
    auto activity = std::get<ObjectPtr>(bridge_->GetStatic(
        platform::JvmJavaBridge::kPlayerClass, platform::JvmJavaBridge::kCurrentActivity));
    ASSERT_TRUE(activity);
    EXPECT_EQ(activity->ClassName(), platform::JvmJavaBridge::kActivityClass);
    // Other tests share the machine, so the number itself is not fixed. The part that matters is
    // std::get<int>, which throws if the field arrives as another type.
    EXPECT_EQ(std::get<int>(bridge_->GetStatic(kProbe, "calls")) >= 0, true);
    EXPECT_NE(Raised([&] {
                  bridge_->GetStatic(platform::JvmJavaBridge::kPlayerClass, "nothing");
              }).find("java.lang.NoSuchFieldException: nothing"),
              std::string::npos);
}

TEST_F(JvmBridgeTest, FailuresRaiseJavasClassAndMessage) {
    // The signatures in the expected texts show how arguments are typed: 1 is looked up as int and
    // the text "1" as java.lang.String. A text is not turned into a number to make negate fit.
    const struct {
        const char* name;
        std::function<void()> call;
        std::string raised;  // the start of the text
    } cases[] = {
        {"a missing class", [&] { bridge_->CallStatic("com.example.Missing", "run", {}); },
         "java.lang.NoClassDefFoundError: com/example/Missing"},
        {"a class name in JNI's form",
         [&] { bridge_->CallStatic("com/skypaw/probe/Probe", "nothing", {}); },
         "java.lang.ClassNotFoundException: com/skypaw/probe/Probe"},
        {"a missing method", [&] { Static("noSuchMethod", {1}); },
         "java.lang.NoSuchMethodError: static com.skypaw.probe.Probe.noSuchMethod(int)"},
        {"arguments that fit no overload", [&] { Static("negate", {std::string("1")}); },
         "java.lang.NoSuchMethodError: static com.skypaw.probe.Probe.negate(java.lang.String)"},
        {"a method that throws", [&] { Static("fail", {std::string("probe says no \xc3\xa9")}); },
         "java.lang.IllegalStateException: probe says no \xc3\xa9"},
        {"a result the bridge does not carry", [&] { Static("unsupported"); },
         "java.lang.NoSuchMethodError: com.skypaw.probe.Probe.unsupported()"},
        {"an instance method called as static", [&] { Static("name"); },
         "java.lang.NoSuchMethodError: static com.skypaw.probe.Probe.name()"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // rfind with position 0 matches at the start or not at all, so whatever follows the
        // expected beginning is left open. The call after << runs again just when the check fails,
        // to show the full text.
        EXPECT_EQ(Raised(c.call).rfind(c.raised, 0), 0u) << Raised(c.call);
    }
    // The machine is usable after each.
    EXPECT_EQ(Text("echo", {std::string("still here")}), "still here");
}

TEST_F(JvmBridgeTest, RepeatedCallsAndFailuresLeaveNoReferenceBehind) {
    // One round covers the kinds of call that create references: texts, a new object, an instance
    // call, a static field and three failures that leave the bridge early. The object made is
    // dropped when the round ends.
    auto round = [&] {
        Text("echo", {std::string("t\xc3\xa9xt")});
        auto made = std::get<ObjectPtr>(Static("make", {std::string("n")}));
        made->Call("join", {std::string("a"), 1, std::int64_t{2}});
        Raised([&] { bridge_->CallStatic("com.example.Missing", "run", {}); });
        Raised([&] { Static("noSuchMethod", {}); });
        Raised([&] { Static("fail", {std::string("x")}); });
        bridge_->GetStatic(platform::JvmJavaBridge::kPlayerClass,
                           platform::JvmJavaBridge::kCurrentActivity);
    };
    round();  // the methods found are kept from here on
    const References before = CountReferences();
    // One reference lost per round would make the counts differ by 3000, far from any chance
    // difference.
    for (int i = 0; i < 3000; ++i) round();
    const References after = CountReferences();
    EXPECT_EQ(after.globals, before.globals);
    EXPECT_EQ(after.locals, before.locals);
    // The messages go back to the start of the machine, so a JNI warning caused by an earlier test
    // in the same process also fails here.
    for (const auto& line : MachineMessages())
        EXPECT_EQ(line.find("WARNING"), std::string::npos) << line;
}

TEST_F(JvmBridgeTest, WorkerThreadsAreAttachedForTheirCallsAndDetachedAtTheirEnd) {
    // Taken before the workers exist, as the figure to return to once they have ended.
    const int before = std::get<int>(Static("liveThreads"));
    // Four threads count into this, so it has to be atomic. Results are gathered here and checked
    // after the join: 4 threads times 50 rounds makes 200.
    std::atomic<int> right{0};
    std::vector<std::thread> workers;
    for (int t = 0; t < 4; ++t)
        workers.emplace_back([&, t] {
            for (int i = 0; i < 50; ++i) {
                // The text differs by thread, so an answer that reached the wrong thread would not
                // compare equal.
                const std::string mine = "worker " + std::to_string(t) + " \xf0\x9f\x90\xb6";
                if (Text("echo", {mine}) == mine &&
                    std::get<std::string>(Static("threadName")) != "main")
                    ++right;
            }
            // An object dropped on a thread lets go of its reference there.
            auto made = std::get<ObjectPtr>(Static("make", {std::string("w")}));
            made.reset();
        });
    // Detaching happens at the end of a thread, so the live threads can be counted only after all
    // four have been joined.
    for (auto& w : workers) w.join();
    EXPECT_EQ(right.load(), 200);
    EXPECT_EQ(std::get<int>(Static("liveThreads")), before);
}

TEST_F(JvmBridgeTest, AnObjectOfTheOtherBridgeIsRefused) {
    // It implements the engine's interface but holds no Java reference that could be passed as an
    // argument. The expected message names it by ClassName().
    class Foreign : public JavaObject {
      public:
        std::string ClassName() const override { return "desktop.Foreign"; }
        JavaValue Call(const std::string&, const std::vector<JavaValue>&) override { return {}; }
    };
    EXPECT_EQ(Raised([&] { Static("kind", {ObjectPtr(std::make_shared<Foreign>())}); }),
              "java.lang.IllegalArgumentException: desktop.Foreign is not an object of this "
              "virtual machine");
}

}  // namespace
}  // namespace jvm_test
