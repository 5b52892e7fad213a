// Records to XML files and back.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "platform/posix/PosixFileSystem.h"
#include "promo/XmlSerializer.h"

namespace game_test {
namespace {

// Checks that promo::XmlSerializer writes a record to a file and reads an equal one back, and that
// unusable input yields an empty optional. Each record type describes itself through kXmlName and
// XmlFields, which pairs an element name with a member pointer, so a new member needs an entry
// there to take part. The fixture gives each test a temporary folder of its own.
struct AdvertRecord {
    std::string name;
    int clicks = 0;
    double weight = 0;
    bool active = false;
    std::vector<std::string> tags;
    static constexpr const char* kXmlName = "AdvertRecord";
    static auto XmlFields() {
        return std::make_tuple(promo::Field("name", &AdvertRecord::name),
                               promo::Field("clicks", &AdvertRecord::clicks),
                               promo::Field("weight", &AdvertRecord::weight),
                               promo::Field("active", &AdvertRecord::active),
                               promo::Field("tags", &AdvertRecord::tags));
    }
};

struct OtherRecord {
    int clicks = 0;
    static constexpr const char* kXmlName = "OtherRecord";
    static auto XmlFields() {
        return std::make_tuple(promo::Field("clicks", &OtherRecord::clicks));
    }
};

class XmlSerializerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::random_device rd;
        // The random suffix keeps parallel runs out of each other's folder, which TearDown deletes
        // whole.
        dir_ = std::filesystem::temp_directory_path() / ("skypaw-xml-" + std::to_string(rd()));
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }
    std::string Path(const char* f) { return (dir_ / f).string(); }
    std::filesystem::path dir_;
    platform::PosixFileSystem files_;
};

TEST_F(XmlSerializerTest, ARecordRoundTripsAndAnOverwriteLeavesNoOldBytes) {
    const std::string path = Path("record.xml");
    {
        // The unnamed stream closes at the end of this statement, so all 5000 bytes are written
        // before Serialize opens the path.
        std::ofstream(path) << std::string(5000, 'x');  // longer than the document
    }
    // The name holds characters that XML must escape, one tag holds non-ASCII letters, and 0.125
    // has an exact binary value.
    AdvertRecord a{"Tower <Fun> & \"Games\"", 42, 0.125, true, {"puzzle", "ünïcode"}};
    ASSERT_TRUE(promo::XmlSerializer::Serialize(a, path, files_));
    EXPECT_LT(std::filesystem::file_size(path), 5000u);
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    // The pattern is 21 x in a row. No field of the record contains an x, so such a run could only
    // be leftover filler.
    EXPECT_EQ(text.str().find('x' + std::string(20, 'x')), std::string::npos);
    EXPECT_NE(text.str().find("<AdvertRecord>"), std::string::npos);

    auto b = promo::XmlSerializer::Deserialize<AdvertRecord>(path, files_);
    ASSERT_TRUE(b.has_value());
    EXPECT_EQ(b->name, a.name);
    EXPECT_EQ(b->clicks, 42);
    EXPECT_DOUBLE_EQ(b->weight, 0.125);
    EXPECT_TRUE(b->active);
    EXPECT_EQ(b->tags, a.tags);
}

TEST_F(XmlSerializerTest, MissingOtherOrBrokenDocumentsGiveNothing) {
    EXPECT_FALSE(
        promo::XmlSerializer::Deserialize<AdvertRecord>(Path("absent.xml"), files_).has_value());
    ASSERT_TRUE(promo::XmlSerializer::Serialize(OtherRecord{3}, Path("other.xml"), files_));
    EXPECT_FALSE(
        promo::XmlSerializer::Deserialize<AdvertRecord>(Path("other.xml"), files_).has_value());
    // The first text breaks off inside an element. The next two are well formed but hold words
    // where an int and a bool are expected, so a failed conversion must also give nothing.
    const struct {
        const char* file;
        const char* text;
    } broken[] = {{"cut.xml", "<AdvertRecord><name>cut"},
                  {"nan.xml", "<AdvertRecord><clicks>many</clicks></AdvertRecord>"},
                  {"bool.xml", "<AdvertRecord><active>maybe</active></AdvertRecord>"},
                  {"junk.xml", "\x01\x02 not xml"}};
    for (auto& b : broken) {
        SCOPED_TRACE(b.file);
        std::ofstream(Path(b.file)) << b.text;
        EXPECT_FALSE(
            promo::XmlSerializer::Deserialize<AdvertRecord>(Path(b.file), files_).has_value());
    }
    // A path in a folder that does not exist is the caller's problem.
    EXPECT_THROW(promo::XmlSerializer::Serialize(OtherRecord{}, Path("no/such/folder.xml"), files_),
                 std::runtime_error);
}

}  // namespace
}  // namespace game_test
