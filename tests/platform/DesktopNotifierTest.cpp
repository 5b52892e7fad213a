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

TEST(DesktopNotifierTest, AReminderReachesTheSessionBusNotificationService) {
    testsupport::PrivateBus bus;
    if (bus.address().empty()) GTEST_SKIP() << "no dbus-daemon to start a session bus";
    // Points the notifier at the private bus, so the test neither depends on the real desktop nor
    // shows anything there.
    testsupport::ScopedEnv busAddress("DBUS_SESSION_BUS_ADDRESS", bus.address());

    std::string why;
    // Nobody owns the service's name yet: the bus says so.
    EXPECT_FALSE(platform::DesktopNotifier::Notify("Skypaw Bounce", "Come back", why));
    EXPECT_FALSE(why.empty());

    // The service appears only now because the check above needs the bus running with the name
    // unowned. The false means a service without actions.
    FakeNotificationService service(bus.address(), false);
    ASSERT_TRUE(service.ready());
    why.clear();
    EXPECT_TRUE(platform::DesktopNotifier::Notify("Skypaw Bounce", "Your pets miss you", why))
        << why;
    EXPECT_EQ(service.received(),
              std::vector<std::string>{"Skypaw Bounce|Skypaw Bounce|Your pets miss you"});
    // Notify takes no button label, so its message has no actions. Show passes its actions along
    // even to a service without them, as the last test checks.
    EXPECT_TRUE(service.shown()[0].actions.empty());
    // Text that is not UTF-8 is refused before it reaches the bus, which would drop the connection.
    EXPECT_FALSE(platform::DesktopNotifier::Notify("t", "\xff\xfe", why));
    // The count is still 1, so the refused text did not get as far as the service.
    EXPECT_EQ(service.received().size(), 1u);
}

TEST(DesktopNotifierTest, MarkupInABodyIsShownAsTextWhereTheServiceReadsMarkup) {
    for (bool markup : {false, true}) {
        SCOPED_TRACE(markup ? "a service that reads markup" : "a service of plain text");
        // A new bus for each pass lets the second service start with no trace of the first. Where
        // there is no daemon, the skip leaves the whole test, not just this pass.
        testsupport::PrivateBus bus;
        if (bus.address().empty()) GTEST_SKIP() << "no dbus-daemon to start a session bus";
        testsupport::ScopedEnv busAddress("DBUS_SESSION_BUS_ADDRESS", bus.address());
        FakeNotificationService service(bus.address(), false, markup);
        ASSERT_TRUE(service.ready());
        std::string why;
        ASSERT_TRUE(platform::DesktopNotifier::Notify("Cats & dogs",
                                                      "<img src=\"/etc/passwd\"/> & <b>x</b>", why))
            << why;
        EXPECT_EQ(service.shown().at(0).summary, "Cats & dogs");  // a summary is never markup
        // For a service that reads markup, the ampersand and both angle brackets become entities
        // while the quotes stay: <b> arrives as &lt;b&gt;. A plain text service would show such
        // entities literally, so there the body must arrive unchanged. The notifier therefore has
        // to know which kind of service it is talking to.
        EXPECT_EQ(service.shown().at(0).body,
                  markup ? "&lt;img src=\"/etc/passwd\"/&gt; &amp; &lt;b&gt;x&lt;/b&gt;"
                         : "<img src=\"/etc/passwd\"/> & <b>x</b>");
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
        // What the notifier reports must match the service in both passes, so a constant answer
        // would fail one of them.
        EXPECT_EQ(n.SupportsActions(), actions);
        auto id = n.Show("Skypaw Bounce", "Come back", "Play", why);
        ASSERT_TRUE(id.has_value()) << why;
        EXPECT_EQ(service.shown()[0].actions, (std::vector<std::string>{"default", "Play"}));
        service.Click(*id);
        platform::DesktopNotifier::Events e;
        // Events arrive over the bus some time after the click, so this polls up to 100 times with
        // 10 ms between, about a second. Each ReadEvents result is added to e because the click
        // and the close may come in different reads. The loop ends on the close, so the click has
        // to be read no later than that.
        for (int i = 0; i < 100 && e.closed.empty(); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            auto more = n.ReadEvents();
            e.clicked.insert(e.clicked.end(), more.clicked.begin(), more.clicked.end());
            e.closed.insert(e.closed.end(), more.closed.begin(), more.closed.end());
        }
        // Comparing whole lists also catches an event reported twice or one that carries another
        // id.
        EXPECT_EQ(e.clicked, std::vector<std::uint32_t>{*id});
        EXPECT_EQ(e.closed, std::vector<std::uint32_t>{*id});
        EXPECT_FALSE(e.disconnected);
    }
}

}  // namespace
}  // namespace platform_test
