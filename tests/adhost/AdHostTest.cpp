/*
 * Tests the advert host mostly over real HTTP connections to a host that HostThread runs inside
 * the test process on a free port; two tests start the built program instead, and others call the
 * option parser, the art and the video generator directly. HostThread binds first and waits until
 * the host runs, so a test can send its request at once, and its destructor stops the host and
 * joins the thread. Log lines arrive from the serving threads and are read back under a lock. Many
 * tests are tables of cases, with SCOPED_TRACE naming the case that failed.
 */
#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/VideoContainer.h"
#include "tools/adhost/AdHost.h"
#include "tools/adhost/AdHostOptions.h"
#include "tools/adhost/AdvertArt.h"
#include "tools/adhost/GeneratedMedia.h"
#include "tools/adhost/PageFiles.h"
#include "tools/adhost/PublisherGames.h"

// POSIX leaves this declaration to the program; the spawned programs are given the test's own
// environment through it.
extern char** environ;

namespace {

using adhost::AdHost;
using adhost::AdHostOptions;
using adhost::Region;

// Parse takes its arguments as main gets them, so a program name is put in front. args is a copy,
// and the caller's list stays as it was.
std::optional<AdHostOptions> Parse(std::vector<const char*> args, std::string& error) {
    args.insert(args.begin(), "skypaw-adhost");
    return AdHostOptions::Parse(static_cast<int>(args.size()), args.data(), error);
}

// A host served from a thread of the test, on a free port.
class HostThread {
  public:
    // The default is read from a default-made AdHostOptions, so tests that do not care about
    // workers follow the program's own number.
    explicit HostThread(Region region, int threads = AdHostOptions{}.threads)
        : HostThread(Options(region, threads)) {}
    explicit HostThread(AdHostOptions options)
        : host_(options, [this](const std::string& line) {
              // Called from the serving threads, hence the lock. mutex_ and lines_ are declared
              // after host_ and so are built after it; they exist by the time the constructor's
              // body starts serving.
              std::lock_guard lock(mutex_);
              lines_.push_back(line);
          }) {
        // A port that is not above 0 means binding failed: no thread is started then, and port()
        // lets the test see it.
        port_ = host_.Bind();
        // Listen blocks, so it gets a thread of its own. The loop after it holds the constructor
        // until the host reports that it is running, so that a test's first request is not too
        // early.
        if (port_ > 0) thread_ = std::thread([this] { host_.Listen(); });
        while (port_ > 0 && !host_.running()) std::this_thread::yield();
    }
    ~HostThread() {
        // Stop has to come before join, which would otherwise wait for a Listen that does not
        // return. After a failed bind there is no thread to join.
        host_.Stop();
        if (thread_.joinable()) thread_.join();
    }
    int port() const { return port_; }
    // The log line is written after the reply has gone out; waits a moment for n of them.
    std::vector<std::string> lines(std::size_t n) {
        // The wait ends after about 5 s even if fewer than n lines came, so the caller has to
        // check how many it got.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        for (;;) {
            {
                std::lock_guard lock(mutex_);
                if (lines_.size() >= n || std::chrono::steady_clock::now() > deadline)
                    return lines_;
            }
            // Sleeps with the lock released, so that a serving thread can add its line meanwhile.
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }

    static AdHostOptions Options(Region region, int threads = AdHostOptions{}.threads) {
        AdHostOptions o;
        // Port 0 makes the system choose a free port, so hosts running at the same time do not
        // collide.
        o.port = 0;
        o.region = region;
        o.threads = threads;
        return o;
    }

  private:
    AdHost host_;
    int port_ = -1;
    std::thread thread_;
    std::mutex mutex_;
    std::vector<std::string> lines_;
};

TEST(AdHostTest, EachRegionGetsItsConsentReply) {
    const struct {
        const char* flag;
        int status;
        const char* value;  // "true", "false", "absent"; nullptr: not JSON
    } cases[] = {
        {"inside", 200, "true"}, {"outside", 200, "false"}, {"unknown", 200, "true"},
        {"fail", 503, nullptr},  {"nokey", 200, "absent"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.flag);
        std::string error;
        auto options = Parse({"--region", c.flag}, error);
        ASSERT_TRUE(options) << error;
        // The region is given to a host when it is built, so each case starts its own.
        HostThread host(options->region);
        ASSERT_GT(host.port(), 0);
        httplib::Client client("127.0.0.1", host.port());
        auto res = client.Get("/getconfig/pubvendors");
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, c.status);
        // The last argument makes parse return a discarded value for bad JSON instead of throwing,
        // which the case without JSON relies on.
        auto body = nlohmann::json::parse(res->body, nullptr, false);
        if (!c.value) {
            EXPECT_TRUE(body.is_discarded() || !body.is_object());
            continue;
        }
        ASSERT_TRUE(body.is_object()) << res->body;
        const char* key = "is_request_in_eea_or_unknown";
        // This reply is a proper JSON object that merely lacks the key, unlike the failing one,
        // which has no object at all.
        if (std::string(c.value) == "absent") {
            EXPECT_FALSE(body.contains(key));
        } else {
            // Indexing inserts a null when the key is missing, so a missing key fails here as
            // well, before get could throw on a wrong type.
            ASSERT_TRUE(body[key].is_boolean());
            EXPECT_EQ(body[key].get<bool>(), std::string(c.value) == "true");
        }
        // Waits for the request's log line and checks that there is just the one.
        EXPECT_EQ(host.lines(1).size(), 1u);
    }
}

TEST(AdHostTest, CommandLine) {
    std::string error;
    auto defaults = Parse({}, error);
    ASSERT_TRUE(defaults);
    EXPECT_EQ(defaults->port, 8765);
    EXPECT_EQ(defaults->region, Region::Inside);  // a first start shows the consent form
    auto picked = Parse({"--port", "0", "--region", "outside"}, error);
    ASSERT_TRUE(picked);
    EXPECT_EQ(picked->port, 0);
    EXPECT_EQ(picked->region, Region::Outside);
    EXPECT_EQ(defaults->listen, "127.0.0.1");  // loopback unless told
    // The brackets around an IPv6 address are taken off: [::1] is stored as ::1.
    for (auto [given, address] : {std::pair{"127.0.0.2", "127.0.0.2"}, {"[::1]", "::1"}}) {
        auto listen = Parse({"--listen", given}, error);
        ASSERT_TRUE(listen) << error;
        EXPECT_EQ(listen->listen, address);
    }

    // Each of these must be refused with a message: a missing or empty value, a port outside 0 to
    // 65535 or with letters after it, a region that is unknown or in capitals, an unknown flag,
    // and a listen value that is a name or carries a port.
    const std::vector<std::vector<const char*>> refused = {
        {"--port"},
        {"--port", "-1"},
        {"--port", "65536"},
        {"--port", "80x"},
        {"--port", ""},
        {"--region", "europe"},
        {"--region"},
        {"--region", "INSIDE"},
        {"--verbose"},
        {"--listen"},
        {"--listen", "phone.example"},
        {"--listen", "127.0.0.1:80"},
    };
    for (const auto& args : refused) {
        SCOPED_TRACE(args[0] + std::string(" ") + (args.size() > 1 ? args[1] : ""));
        // Cleared so that the message of an earlier case cannot pass for this one's.
        error.clear();
        EXPECT_FALSE(Parse(args, error));
        EXPECT_FALSE(error.empty());
    }
}

TEST(AdHostTest, LogLinesCannotBeForged) {
    HostThread host(Region::Inside);
    httplib::Client client("127.0.0.1", host.port());
    ASSERT_TRUE(client.Get("/getconfig/pubvendors"));
    // %0A decodes to a line break and %20 to a space. Logged as they are, they would end this
    // request's line early and begin another that reads like a successful request for the consent
    // reply.
    ASSERT_TRUE(client.Get("/no%0AGET%20/getconfig/pubvendors%20200%2038"));
    // A path of 5000 characters, to show that a log line is cut: each must stay below 300.
    ASSERT_TRUE(client.Get("/" + std::string(5000, 'a')));
    ASSERT_TRUE(client.Get("/getconfig/pubvendors?from=game&n=2"));
    auto lines = host.lines(4);
    ASSERT_EQ(lines.size(), 4u);
    // Each line is written after its reply has gone, from the worker that served it, so the
    // order of the lines is not the order of the requests.
    int genuine = 0, forged = 0, queried = 0;
    for (const auto& line : lines) {
        EXPECT_EQ(line.find('\n'), std::string::npos) << line;
        EXPECT_LT(line.size(), 300u);
        // The made-up line would begin with the same words, so a count of exactly one shows that
        // only the real request is logged this way. The request with a query does not match, as a
        // question mark follows its path.
        if (line.rfind("GET /getconfig/pubvendors 200 ", 0) == 0) ++genuine;
        if (line.rfind("GET /getconfig/pubvendors?from=game&n=2 200 ", 0) == 0) ++queried;
        if (line.rfind("GET /no\\n", 0) == 0) {
            ++forged;
            EXPECT_NE(line.find(" 404 "), std::string::npos) << line;
        }
    }
    EXPECT_EQ(genuine, 1);
    EXPECT_EQ(forged, 1);
    EXPECT_EQ(queried, 1);
}

TEST(AdHostTest, TheGamesLinksLeadToSmallPagesAndCallersTextIsEscaped) {
    HostThread host(Region::Inside);
    httplib::Client client("127.0.0.1", host.port());
    const struct {
        const char* path;
        int status;
        const char* holds;
    } cases[] = {
        {"/tos", 200, "Terms of service"},
        {"/privacy", 200, "personalised"},
        {"/store/apps/details?id=com.skypaw.puzzlepaws", 200, "Puzzle Paws"},
        {"/store/apps/details?id=com.skypaw.bounce&gl=GB", 200, "Skypaw Bounce"},
        {"/store/apps/developer?id=Skypaw+Games", 200, "Rocket Pup"},
        {"/store/apps/details?id=com.nobody.here", 404, "No such app"},
        {"/store/apps/details?id=%3Cscript%3E", 404, "&lt;script&gt;"},
        {"/store/apps/developer?id=%3Cb%3E", 200, "&lt;b&gt;"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        auto res = client.Get(c.path);
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, c.status);
        // rfind from position 0 matches only at the start of the text, so a character set may
        // follow the type.
        EXPECT_EQ(res->get_header_value("Content-Type").rfind("text/html", 0), 0u);
        EXPECT_NE(res->body.find(c.holds), std::string::npos) << res->body;
        // Holds for all the cases, including the one whose id is a script tag: the caller's text
        // may come back only in its escaped form.
        EXPECT_EQ(res->body.find("<script>"), std::string::npos);
    }
}

TEST(AdHostTest, AdvertsAndTilesShowTheGameTheyPromoteAtTheShapeOfTheirSlot) {
    // Every advert and tile names one of the publisher's games, whose store page exists.
    HostThread host(Region::Inside);
    httplib::Client client("127.0.0.1", host.port());
    auto feed = client.Get("/ads/true");
    auto tiles = client.Get("/ad/68.json");
    ASSERT_TRUE(feed && tiles);
    std::vector<std::string> stores;
    // Takes each store id as the text from com.skypaw. up to the next quote, in the advert feed
    // and in the tile list.
    for (const std::string* body : {&feed->body, &tiles->body})
        for (std::size_t at = body->find("com.skypaw."); at != std::string::npos;
             at = body->find("com.skypaw.", at + 1))
            stores.push_back(body->substr(at, body->find_first_of("\"", at) - at));
    // Without a minimum, the loop below would pass on an empty list.
    ASSERT_GE(stores.size(), 10u);
    for (const auto& store : stores) {
        SCOPED_TRACE(store);
        EXPECT_NE(adhost::PublisherGames::Find(store), nullptr);
    }

    // The art carries the game's name: another name changes the picture where the words go,
    // not the whole of it.
    const struct {
        const char* slot;
        int width, height;
    } shapes[] = {{"menu", 400, 200}, {"gameover", 480, 200}, {"tile", 256, 256}};
    for (const auto& shape : shapes) {
        SCOPED_TRACE(shape.slot);
        // A copy, because the name is changed below and the entry that Find points to must stay as
        // it is.
        auto game = *adhost::PublisherGames::Find("com.skypaw.rocketpup");
        // A square shape is drawn as a tile and the others as adverts.
        auto draw = [&](const adhost::PublisherGames::Game& g) {
            return shape.width == shape.height
                       ? adhost::AdvertArt::Tile(g, shape.width)
                       : adhost::AdvertArt::Advert(g, shape.width, shape.height);
        };
        const auto art = draw(game);
        EXPECT_EQ(art.width, shape.width);
        EXPECT_EQ(art.height, shape.height);
        game.name = "Other Game";
        const auto renamed = draw(game);
        ASSERT_EQ(renamed.rgb.size(), art.rgb.size());
        std::size_t changed = 0;
        for (std::size_t i = 0; i < art.rgb.size(); ++i) changed += art.rgb[i] != renamed.rgb[i];
        // Of 200000 bytes, more than 1000 and fewer than 50000 have to differ: enough for a drawn
        // name, too few for a whole new picture.
        EXPECT_GT(changed, art.rgb.size() / 200) << "the name is not drawn";
        EXPECT_LT(changed, art.rgb.size() / 4);
    }
}

// Width and height as the file itself states them: a PNG's header, a JPEG's frame, an MP4's
// video track; {0, 0} when the file is none of these.
std::pair<int, int> MediaShape(const std::string& b) {
    // Reading past the end gives 0, so a file that is cut short yields zeros instead of an access
    // outside the string.
    auto byte = [&](std::size_t i) { return i < b.size() ? static_cast<unsigned char>(b[i]) : 0u; };
    // PNG, JPEG and MP4 all store these numbers with the high byte first.
    auto be16 = [&](std::size_t i) { return static_cast<int>(byte(i) << 8 | byte(i + 1)); };
    auto be32 = [&](std::size_t i) {
        return static_cast<long>(be16(i)) << 16 | static_cast<long>(be16(i + 2));
    };
    // Eight bytes of signature, then four of length and four of chunk type, come before the width
    // at byte 16 and the height at byte 20.
    if (b.rfind("\x89PNG", 0) == 0) return {static_cast<int>(be32(16)), static_cast<int>(be32(20))};
    if (byte(0) == 0xFF && byte(1) == 0xD8) {
        // Walks the JPEG's segments from the first one after the start marker. A segment's length
        // counts its own two bytes but not the two of the marker, hence the extra 2: a segment of
        // length 16 at byte 2 leads to the next at byte 20. The condition keeps the size fields
        // inside the file.
        for (std::size_t at = 2; at + 9 < b.size(); at += 2 + be16(at + 2)) {
            if (byte(at) != 0xFF) break;
            // These markers begin a baseline, extended or progressive frame. The height is stored
            // before the width, so the two are swapped here to give width first.
            if (byte(at + 1) >= 0xC0 && byte(at + 1) <= 0xC2) return {be16(at + 7), be16(at + 5)};
        }
        return {0, 0};
    }
    // Every track header; the video's is the one with a size (16.16 fixed point).
    for (std::size_t at = b.find("tkhd"); at != std::string::npos; at = b.find("tkhd", at + 4)) {
        // The search finds the box's type, which follows its four length bytes, so the box starts
        // 4 earlier. A version 1 header holds wider time fields, which move the size from byte 84
        // to byte 96.
        const std::size_t box = at - 4, size = byte(box + 8) == 1 ? 96 : 84;
        // The shift drops the 16 bits of fraction: 0x01400000 is 320.
        const int w = static_cast<int>(be32(box + size) >> 16);
        const int h = static_cast<int>(be32(box + size + 4) >> 16);
        if (w > 0 && h > 0) return {w, h};
    }
    return {0, 0};
}

TEST(AdHostTest, EveryServedAdvertHasTheShapeOfTheDisplayThatShowsIt) {
    // The game's displays: 340x170 for the menu's pictures, 298x170 for its video, 360x150 on
    // the death screen. A picture of another shape is stretched there.
    const struct {
        const char* slot;
        int width, height;
    } displays[] = {{"menu_a", 340, 170}, {"menu_b", 340, 170},   {"menuFallBack", 340, 170},
                    {"video", 298, 170},  {"gameover", 360, 150}, {"gameoverFallBack", 360, 150}};
    HostThread host(Region::Inside);
    httplib::Client client("127.0.0.1", host.port());
    auto feed = client.Get("/ads/true");
    ASSERT_TRUE(feed);
    for (const auto& display : displays) {
        SCOPED_TRACE(display.slot);
        const std::string slot = std::string("slotid=\"") + display.slot + "\"";
        const std::size_t ad = feed->body.find(slot);
        ASSERT_NE(ad, std::string::npos);
        // Searching on from the slot's id finds the first media address after it, and the text up
        // to the closing quote is requested unchanged.
        const std::size_t url = feed->body.find("/ads/media/", ad);
        ASSERT_NE(url, std::string::npos);
        auto media = client.Get(feed->body.substr(url, feed->body.find('"', url) - url));
        ASSERT_TRUE(media);
        ASSERT_EQ(media->status, 200);
        const auto [w, h] = MediaShape(media->body);
        ASSERT_GT(w * h, 0) << "no size found in the file";
        // As wide as the display, for its height, within 2%.
        EXPECT_NEAR(static_cast<double>(w) / h * display.height / display.width, 1.0, 0.02)
            << w << "x" << h;
        // A file narrower than half the display, below 170 for one 340 wide, is refused even when
        // its shape is right.
        EXPECT_GE(w, display.width / 2) << "too small to be sharp";
    }
}

// A page folder of the test's own, removed at the end.
class PageFolder {
  public:
    PageFolder() {
        // mkdtemp writes the folder's final name over the X characters, so this has to be a
        // writable array and not a pointer to a literal.
        char name[] = "/tmp/skypaw-page-XXXXXX";
        root_ = mkdtemp(name) ? name : "";
    }
    ~PageFolder() {
        std::error_code ec;
        // remove_all deletes a symbolic link without following it, so the targets of the links
        // that a test puts here stay. The error code form keeps the destructor from throwing.
        if (!root_.empty()) std::filesystem::remove_all(root_, ec);
    }
    const std::filesystem::path& root() const { return root_; }
    void Write(const std::string& name, const std::string& bytes) const {
        // Makes the folders in between, as icons/icon-192.png needs.
        std::filesystem::create_directories((root_ / name).parent_path());
        std::ofstream(root_ / name, std::ios::binary) << bytes;
    }

  private:
    std::filesystem::path root_;
};

TEST(AdHostTest, ThePagesFilesComeValidatedCompressedAndOnlyFromInsideTheirFolder) {
    PageFolder page, elsewhere;
    ASSERT_FALSE(page.root().empty());
    const std::string html = "<!doctype html><title>Skypaw Bounce</title>" + std::string(3000, ' ');
    std::string wasm(200000, '\0');
    // A short repeating pattern, which gzip can shrink well and which contains zero bytes, so a
    // body cut at the first zero would show.
    for (std::size_t i = 0; i < wasm.size(); ++i) wasm[i] = static_cast<char>(i * 7 % 13);
    page.Write("index.html", html);
    page.Write("index.wasm", wasm);
    // Not real brotli: the case below only has to see these very bytes passed on unchanged.
    page.Write("index.wasm.br", "brotli bytes as the build wrote them");
    page.Write("icons/icon-192.png", "\x89PNG not really");
    elsewhere.Write("secret.txt", "from outside the page");
    std::filesystem::create_symlink(elsewhere.root() / "secret.txt", page.root() / "secret.txt");
    std::filesystem::create_symlink(elsewhere.root(), page.root() / "linked");
    std::filesystem::create_symlink("/etc/hostname", page.root() / "hostname");
    // A link that stays inside the folder is followed.
    std::filesystem::create_symlink(page.root() / "index.html", page.root() / "start.html");
    // Derived from the uncompressed file. The cases use it as the v parameter, which earns the
    // long cache life, and in the entity tag, where the brotli form adds -br.
    const std::string version = adhost::PageFiles::ContentVersion(wasm);

    AdHostOptions options = HostThread::Options(Region::Inside);
    options.webDir = page.root().string();
    HostThread host(options);
    ASSERT_GT(host.port(), 0);
    const std::string self = "127.0.0.1:" + std::to_string(host.port());
    // Where body is nullopt the content is not compared, as for a gzipped reply, whose bytes
    // depend on the compressor.
    const struct {
        const char* what;
        std::string path;
        httplib::Headers headers;
        int status;
        std::optional<std::string> body;
        const char* encoding;  // Content-Encoding; "" none
        const char* caching;   // Cache-Control; nullptr: not checked
    } cases[] = {
        {"the page", "/", {{"Accept-Encoding", "identity"}}, 200, html, "", "no-cache"},
        {"the page gzipped",
         "/index.html",
         {{"Accept-Encoding", "gzip"}},
         200,
         std::nullopt,
         "gzip",
         "no-cache"},
        {"the build's brotli copy as it is",
         "/index.wasm?v=" + version,
         {{"Accept-Encoding", "gzip, deflate, br"}},
         200,
         std::string("brotli bytes as the build wrote them"),
         "br",
         "public, max-age=31536000, immutable"},
        {"br refused by q=0",
         "/index.wasm",
         {{"Accept-Encoding", "br;q=0, gzip"}},
         200,
         std::nullopt,
         "gzip",
         "no-cache"},
        {"an old version is not immutable",
         "/index.wasm?v=0123456789abcdef",
         {},
         200,
         wasm,
         "",
         "no-cache"},
        {"revalidated",
         "/index.wasm",
         {{"If-None-Match", "\"" + version + "-br\""}},
         304,
         std::string(),
         "",
         "no-cache"},
        {"a picture is not compressed",
         "/icons/icon-192.png",
         {{"Accept-Encoding", "gzip"}},
         200,
         std::string("\x89PNG not really"),
         "",
         nullptr},
        {"a link inside", "/start.html", {}, 200, html, "", nullptr},
        {"a link to a file outside", "/secret.txt", {}, 404, std::nullopt, "", nullptr},
        {"a linked folder outside", "/linked/secret.txt", {}, 404, std::nullopt, "", nullptr},
        {"a link to /etc", "/hostname", {}, 404, std::nullopt, "", nullptr},
        {"climbing out", "/icons/../../etc/hostname", {}, 404, std::nullopt, "", nullptr},
        {"another site's name for this machine",
         "/",
         {{"Host", "rebound.example:" + std::to_string(host.port())}},
         421,
         std::nullopt,
         "",
         nullptr},
        {"the right name on another port",
         "/getconfig/pubvendors",
         {{"Host", "127.0.0.1:1"}},
         421,
         std::nullopt,
         "",
         nullptr},
        {"localhost is loopback's name",
         "/getconfig/pubvendors",
         {{"Host", "LOCALHOST:" + std::to_string(host.port())}},
         200,
         std::nullopt,
         "",
         nullptr},
    };
    httplib::Client client("127.0.0.1", host.port());
    // Otherwise the client would unpack a compressed reply itself, and the body checked would not
    // be the one sent.
    client.set_decompress(false);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        httplib::Headers headers = c.headers;
        // Headers can hold a name twice, so the usual Host is added only when the case brings none
        // of its own.
        if (!headers.count("Host")) headers.emplace("Host", self);
        auto res = client.Get(c.path.c_str(), headers);
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, c.status);
        // An absent header reads as an empty string, which is how the table writes an uncompressed
        // reply.
        EXPECT_EQ(res->get_header_value("Content-Encoding"), c.encoding);
        if (c.body) {
            EXPECT_EQ(res->body, *c.body);
        }
        if (c.caching) {
            EXPECT_EQ(res->get_header_value("Cache-Control"), c.caching);
            // Only the start of the tag is compared, because a compressed form adds its suffix
            // after the version.
            EXPECT_EQ(res->get_header_value("ETag").rfind(
                          "\"" + adhost::PageFiles::ContentVersion(
                                     c.path.find("wasm") != std::string::npos ? wasm : html),
                          0),
                      0u);
        }
        // Asked of each reply, whatever its status, so an error page may not carry the outside
        // file's text either.
        EXPECT_EQ(res->body.find("from outside"), std::string::npos);
    }
    // What came gzipped is the file.
    httplib::Client unpacking("127.0.0.1", host.port());
    // This client unpacks by itself, so equality with wasm shows that the compressed form holds
    // the whole file.
    auto gz = unpacking.Get("/index.wasm", {{"Accept-Encoding", "gzip"}});
    ASSERT_TRUE(gz);
    EXPECT_EQ(gz->get_header_value("Content-Encoding"), "gzip");
    EXPECT_EQ(gz->body, wasm);
}

// With --listen, the host is at that address, not on loopback's usual one, and knows it by name.
TEST(AdHostTest, ListensOnTheAddressItIsGiven) {
    AdHostOptions options = HostThread::Options(Region::Outside);
    // On Linux each address beginning with 127 belongs to loopback, so this one needs no set-up
    // and still differs from the usual one.
    options.listen = "127.0.0.2";
    HostThread host(options);
    ASSERT_GT(host.port(), 0);
    httplib::Client there("127.0.0.2", host.port());
    auto res = there.Get("/getconfig/pubvendors");
    ASSERT_TRUE(res);
    // The client sends the address it connects to as its Host, so a 200 here also shows that the
    // host accepts that name.
    EXPECT_EQ(res->status, 200);
    EXPECT_EQ(res->body, R"({"is_request_in_eea_or_unknown":false})");
    httplib::Client usual("127.0.0.1", host.port());
    usual.set_connection_timeout(std::chrono::seconds(2));
    // The result is false only when no reply came at all; an error status would still make it
    // true.
    EXPECT_FALSE(usual.Get("/getconfig/pubvendors"));
}

// The program itself: its first line is the port alone, then one line per request.
TEST(AdHostTest, ProgramPrintsItsPortThenOneLinePerRequest) {
    int out[2];
    ASSERT_EQ(pipe(out), 0);
    posix_spawn_file_actions_t io;
    posix_spawn_file_actions_init(&io);
    // The program's standard output becomes the pipe's write end; the read end is of no use to it
    // and is closed there.
    posix_spawn_file_actions_adddup2(&io, out[1], 1);
    posix_spawn_file_actions_addclose(&io, out[0]);
    const char* argv[] = {SKYPAW_ADHOST, "--port", "0", "--region", "outside", nullptr};
    pid_t pid = 0;
    ASSERT_EQ(
        posix_spawn(&pid, SKYPAW_ADHOST, &io, nullptr, const_cast<char* const*>(argv), environ), 0);
    posix_spawn_file_actions_destroy(&io);
    // While the test kept its own write end open, the pipe would not reach its end, and a program
    // that died early would leave fgets waiting for good.
    close(out[1]);
    FILE* lines = fdopen(out[0], "r");
    char buffer[512];
    // Gives the next line with its line break, or an empty string when the program's output has
    // ended.
    auto next = [&] {
        return std::fgets(buffer, sizeof buffer, lines) ? std::string(buffer) : std::string();
    };

    const std::string first = next();
    ASSERT_FALSE(first.empty());
    EXPECT_EQ(first.find_first_not_of("0123456789"), first.size() - 1)
        << first;  // digits, then "\n"
    // Reading the port first also makes the test wait until the program has one, so there is no
    // need to sleep.
    const int port = std::stoi(first);
    httplib::Client client("127.0.0.1", port);
    auto res = client.Get("/getconfig/pubvendors");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->body, R"({"is_request_in_eea_or_unknown":false})");
    // After the time it was answered: "2027-01-05 05:35:00.123 +0100 GET ...".
    const std::string line = next();
    // The stamp before the request is 10 characters of date, 12 of time with milliseconds and 5 of
    // zone, with a space after each of the first two: 29, so the space before GET is at index 29.
    EXPECT_EQ(line.find(" GET /getconfig/pubvendors 200"), 29u) << line;

    // The program serves until it is told to stop, so without the signal waitpid would not return.
    kill(pid, SIGTERM);
    int status = 0;
    waitpid(pid, &status, 0);
    std::fclose(lines);
}

TEST(AdHostTest, ABadFlagStopsTheProgramWithUsage) {
    const char* argv[] = {SKYPAW_ADHOST, "--region", "mars", nullptr};
    posix_spawn_file_actions_t io;
    posix_spawn_file_actions_init(&io);
    // Sends the program's error output to /dev/null, so the usage text does not mix with the
    // test's own.
    posix_spawn_file_actions_addopen(&io, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    ASSERT_EQ(
        posix_spawn(&pid, SKYPAW_ADHOST, &io, nullptr, const_cast<char* const*>(argv), environ), 0);
    posix_spawn_file_actions_destroy(&io);
    int status = 0;
    waitpid(pid, &status, 0);
    // The exit code means something only after a normal exit, so an end by a signal is caught
    // first.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 2);
}

}  // namespace

// The game keeps a downloaded video only when it passes its check: the host's own must.
TEST(AdHostTest, TheGeneratedVideoIsKeptByTheGame) {
    std::string error;
    // An empty result is the generator's failure, with its reason in error; this keeps it apart
    // from a video that is made but does not pass the check.
    const auto video = adhost::GeneratedMedia::LoopingVideo(160, 96, 30, 15, error);
    ASSERT_FALSE(video.empty()) << error;
    EXPECT_TRUE(engine::VideoContainer::IsPlayableMp4(video.data(), video.size(), &error)) << error;
}

// Every game keeps its connection open between requests; a hundred at once must all be answered
// while none has closed its own.
TEST(AdHostTest, AHundredGamesWithOpenConnectionsAreAllAnswered) {
    HostThread host(Region::Inside);
    ASSERT_GT(host.port(), 0);
    constexpr int kGames = 100;
    // The mutex guards answered and done. The one condition serves both ways: a game reports that
    // it has its answer, and the test tells the games that they may leave.
    std::mutex mutex;
    std::condition_variable changed;
    int answered = 0;
    bool done = false;
    std::vector<std::thread> games;
    for (int i = 0; i < kGames; ++i)
        games.emplace_back([&] {
            httplib::Client client("127.0.0.1", host.port());
            client.set_keep_alive(true);
            // Generous: a hundred threads on a small, busy machine take a while to be served,
            // while a host short of workers never answers the rest, however long they wait.
            client.set_connection_timeout(std::chrono::seconds(20));
            client.set_read_timeout(std::chrono::seconds(20));
            const auto reply = client.Get("/ad/68.json");
            // Taken only after the reply, so the requests themselves run side by side.
            std::unique_lock lock(mutex);
            // A request that failed is not counted, but its thread goes on to wait like the others
            // and ends with them.
            if (reply && reply->status == 200) ++answered;
            changed.notify_all();
            // The connection stays open until every game has had its answer, or the test gives up.
            changed.wait(lock, [&] { return done; });
        });
    {
        std::unique_lock lock(mutex);
        // Ends as soon as all have answered, or after 25 s, which is longer than the 20 s a game
        // waits for its reply to be read.
        changed.wait_for(lock, std::chrono::seconds(25), [&] { return answered == kGames; });
        // This must not be an ASSERT: leaving the test here would destroy threads that were not
        // joined, which ends the whole program.
        EXPECT_EQ(answered, kGames);
        done = true;
    }
    // Wakes every waiting game; each finds done set, and its client closes the connection as the
    // thread ends.
    changed.notify_all();
    for (auto& game : games) game.join();
}

// Clients that open connections and never finish their headers, more of them than there are
// workers, hold no worker: a game's request beside them is answered, each of them is closed once
// the header time-out passes, and one address past its share of connections is turned away.
TEST(AdHostTest, SlowClientsHoldNoWorkerAndAreClosedAtTheHeaderTimeOut) {
    // Two workers against six slow clients: a host that gave each connection a worker would have
    // none left for the game's request.
    AdHostOptions options = HostThread::Options(Region::Inside, 2);
    options.headerSeconds = 1;
    // The six slow clients fill this share exactly, so the next connection from their address is
    // the first one too many.
    options.connectionsPerClient = 6;
    HostThread host(options);
    ASSERT_GT(host.port(), 0);
    auto open = [&](const char* from) {
        const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{}, to{};
        a.sin_family = to.sin_family = AF_INET;
        inet_pton(AF_INET, from, &a.sin_addr);
        inet_pton(AF_INET, "127.0.0.1", &to.sin_addr);
        to.sin_port = htons(static_cast<std::uint16_t>(host.port()));
        // Binding before connecting sets the address the connection comes from, which gives the
        // slow clients a share separate from the game's. The port in a stays 0, so the system
        // picks one.
        EXPECT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
        EXPECT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to), 0);
        return fd;
    };
    // What the host sent until it ended the connection; nothing when it kept it 10 s.
    auto untilClosed = [](int fd) -> std::optional<std::string> {
        std::string got;
        for (;;) {
            pollfd p{fd, POLLIN, 0};
            char chunk[512];
            // The 10 s start again after each chunk, so this limits the silence between chunks and
            // not the whole wait.
            if (poll(&p, 1, 10000) <= 0) return std::nullopt;
            const ssize_t n = recv(fd, chunk, sizeof chunk, 0);
            // 0 is an orderly close and a negative value an error such as a reset; both count as
            // the end.
            if (n <= 0) return got;
            got.append(chunk, static_cast<std::size_t>(n));
        }
    };
    std::vector<int> slow;
    for (int i = 0; i < 6; ++i) {
        slow.push_back(open("127.0.0.2"));
        // The blank line that ends the headers is missing, so the host has to go on waiting for
        // the rest.
        const std::string part = "GET /ad/68.json HTTP/1.1\r\nHost: 127.0.0.1\r\n";
        // With MSG_NOSIGNAL, writing to a closed connection returns an error instead of raising
        // SIGPIPE, which would end the test program.
        ASSERT_EQ(send(slow.back(), part.data(), part.size(), MSG_NOSIGNAL),
                  static_cast<ssize_t>(part.size()));
    }
    // Has to be opened while the six are still held: once the header time-out of 1 s has closed
    // them, their places are free again.
    const int seventh = open("127.0.0.2");
    const auto refused = untilClosed(seventh);
    ASSERT_TRUE(refused) << "a seventh connection from one address is kept";
    EXPECT_EQ(refused->rfind("HTTP/1.1 503", 0), 0u) << *refused;
    close(seventh);

    httplib::Client game("127.0.0.1", host.port());
    game.set_read_timeout(std::chrono::seconds(10));
    const auto reply = game.Get("/ad/68.json");
    ASSERT_TRUE(reply) << httplib::to_string(reply.error());
    EXPECT_EQ(reply->status, 200);
    for (int fd : slow) {
        // An empty string means closed without any reply. A connection kept open gives nullopt,
        // which does not equal it, so this tells the two apart.
        EXPECT_EQ(untilClosed(fd), "") << "a client that never ended its headers";
        close(fd);
    }
}
