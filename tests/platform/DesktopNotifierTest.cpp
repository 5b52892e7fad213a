// A reminder reaches a notification service over a session bus: a private bus started here, with
// a small service that answers the way a desktop's notification daemon does.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "platform/javabridge/DesktopNotifier.h"
#include "support/ScopedEnv.h"
#include "support/SessionBus.h"

namespace platform_test {
namespace {

using testsupport::FakeNotificationService;
using namespace std::string_literals;

TEST(DesktopNotifierTest, AReminderReachesTheSessionBusNotificationService) {
    testsupport::PrivateBus bus;
    // Without dbus-daemon the address is empty, and the test is skipped and not failed.
    if (bus.address().empty()) GTEST_SKIP() << "no dbus-daemon to start a session bus";
    // Declared after the bus, so the variable gets its old value back before the bus goes away.
    testsupport::ScopedEnv busAddress("DBUS_SESSION_BUS_ADDRESS", bus.address());

    std::string why;
    // Nobody owns the service's name yet: the bus says so.
    EXPECT_FALSE(platform::DesktopNotifier::Notify("Skypaw Bounce", "Come back", why));
    EXPECT_FALSE(why.empty());

    FakeNotificationService service(bus.address(), false);
    ASSERT_TRUE(service.ready());
    // Emptied so that the reason from the expected failure above is not printed for this call.
    why.clear();
    EXPECT_TRUE(platform::DesktopNotifier::Notify("Skypaw Bounce", "Your pets miss you", why))
        << why;
    EXPECT_EQ(service.received(),
              std::vector<std::string>{"Skypaw Bounce|Skypaw Bounce|Your pets miss you"});
    // The static Notify offers no buttons; Show, further down, does.
    EXPECT_TRUE(service.shown()[0].actions.empty());
    // Text that is not UTF-8 is refused before it reaches the bus, which would drop the connection.
    EXPECT_FALSE(platform::DesktopNotifier::Notify("t", "\xff\xfe", why));
    // Still the one from before, so the bad text was stopped on this side.
    EXPECT_EQ(service.received().size(), 1u);
}

// A reminder's words come from a file anyone could write: they reach the service as plain text,
// never as markup, terminal codes or marks that turn the text round.
TEST(DesktopNotifierTest, ARemindersTextReachesTheServiceAsPlainWords) {
    // Escape sequences go with their contents: "owned" is part of a window title command and "b"
    // of a device control string, so "acd" is left. Other control characters are dropped, among
    // them U+009B, written as c2 9b. A tab becomes a space. A line break stays in a body but turns
    // into a space in a title.
    const struct {
        const char* name;
        std::string title, body;
        // Says whether the service reads markup. If it does, &, < and > are escaped so that they
        // show as typed; if not, the same characters are sent unchanged, as escapes would appear
        // literally.
        bool markup;
        std::string shownTitle, shownBody;
    } cases[] = {
        {"markup, to a service of plain text", "Cats & <b>dogs</b>",
         "<img src=\"/etc/passwd\"/> & <b>x</b>", false, "Cats & <b>dogs</b>",
         "<img src=\"/etc/passwd\"/> & <b>x</b>"},
        {"markup, to a service that reads it", "Cats & <b>dogs</b>",
         "<img src=\"/etc/passwd\"/> & <b>x</b>", true, "Cats &amp; &lt;b&gt;dogs&lt;/b&gt;",
         "&lt;img src=\"/etc/passwd\"/&gt; &amp; &lt;b&gt;x&lt;/b&gt;"},
        {"terminal codes", "\x1b[31;1mRed\x1b[0m alert\x1b]0;owned\a!",
         "a\x1b"
         "Pb\x1b\\c\x1b(Bd\x1b",
         false, "Red alert!", "acd"},
        {"control characters", "Bell\a\bnul\0in\x7f\xc2\x9btitle"s, "one\ntwo\tthree\rfour\x01",
         false, "Bellnulintitle", "one\ntwo threefour"},
        {"a line break in a title", "first\nsecond", "body", false, "first second", "body"},
        {"direction marks", "\u202egnp.exe\u202c plain", "\u2066a\u2069\u200fb\u061c\u202ac", false,
         "gnp.exe plain", "abc"},
        {"words of other scripts stay", "Привет \u6f22\u5b57 \U0001F436", "caf\u00e9", true,
         "Привет \u6f22\u5b57 \U0001F436", "caf\u00e9"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new bus and service for each case, so that entry 0 of what was shown belongs to this
        // case.
        testsupport::PrivateBus bus;
        if (bus.address().empty()) GTEST_SKIP() << "no dbus-daemon to start a session bus";
        testsupport::ScopedEnv busAddress("DBUS_SESSION_BUS_ADDRESS", bus.address());
        FakeNotificationService service(bus.address(), false, c.markup);
        ASSERT_TRUE(service.ready());
        std::string why;
        ASSERT_TRUE(platform::DesktopNotifier::Notify(c.title, c.body, why)) << why;
        EXPECT_EQ(service.shown().at(0).summary, c.shownTitle);
        EXPECT_EQ(service.shown().at(0).body, c.shownBody);
    }
}

TEST(DesktopNotifierTest, AClickOnANotificationOfThisConnectionIsHeard) {
    for (bool actions : {false, true}) {
        SCOPED_TRACE(actions ? "a service with actions" : "a service without actions");
        testsupport::PrivateBus bus;
        if (bus.address().empty()) GTEST_SKIP() << "no dbus-daemon to start a session bus";
        testsupport::ScopedEnv busAddress("DBUS_SESSION_BUS_ADDRESS", bus.address());
        FakeNotificationService service(bus.address(), actions);
        ASSERT_TRUE(service.ready());
        platform::DesktopNotifier n;
        std::string why;
        ASSERT_TRUE(n.Connect(why)) << why;
        // The answer has to follow the service: the same client reports true or false according to
        // how the service was set up.
        EXPECT_EQ(n.SupportsActions(), actions);
        auto id = n.Show("Skypaw Bounce", "Come back", "Play", why);
        ASSERT_TRUE(id.has_value()) << why;
        // Actions travel as pairs of key and label. "default" is the key for a click on the
        // notification itself, and it is sent even to a service that does not announce actions.
        EXPECT_EQ(service.shown()[0].actions, (std::vector<std::string>{"default", "Play"}));
        service.Click(*id);
        platform::DesktopNotifier::Events e;
        // The signals arrive over the bus some time after the click, perhaps in separate reads, so
        // they are gathered. The loop ends at the closing event, or after 100 waits of 10 ms,
        // about a second, so a lost signal fails the test and does not hang it.
        for (int i = 0; i < 100 && e.closed.empty(); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            auto more = n.ReadEvents();
            e.clicked.insert(e.clicked.end(), more.clicked.begin(), more.clicked.end());
            e.closed.insert(e.closed.end(), more.closed.begin(), more.closed.end());
        }
        // The id must match the one Show returned and appear exactly once in each list, so a
        // doubled or foreign event fails as well.
        EXPECT_EQ(e.clicked, std::vector<std::uint32_t>{*id});
        EXPECT_EQ(e.closed, std::vector<std::uint32_t>{*id});
        EXPECT_FALSE(e.disconnected);
    }
}

}  // namespace
}  // namespace platform_test
