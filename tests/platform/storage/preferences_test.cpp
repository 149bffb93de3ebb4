/*
 * Checks Preferences against real files in a temporary folder. Most tests write through one store,
 * then open another on the same folder, so the second answer comes from disk and not from the
 * first store's memory. The rest damage or block prefs.json by hand, through putFile, to see what
 * the store reports, what it keeps and which bytes it leaves alone. Saving is immediate: a
 * successful set or delete has reached the file by the time it returns, so no test flushes or
 * closes a store.
 */
#include "platform/storage/preferences.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/platform/storage/file_helpers.h"
#include "tests/support/harness.h"

namespace {
namespace fs = std::filesystem;
using plat::DataFolder;
using plat::Preferences;
using storage_test::fileText;
using storage_test::putFile;
using test::TempDir;
using ::testing::HasSubstr;

// Both loops of the float test build their keys here, so entry 3 is written and read back as
// "float3".
std::string floatKey(std::size_t i) {
    return std::string("float").append(std::to_string(i));
}

// Members are initialised in the order they are declared, and folder and file both call
// tmp.path(), so tmp has to stay first. It is also destroyed last, which removes the folder after
// the test.
class PreferencesTest : public ::testing::Test {
  protected:
    TempDir tmp;
    DataFolder folder{tmp.path()};
    fs::path file = tmp.path() / "prefs.json";
};

TEST_F(PreferencesTest, SecondStoreReadsEveryKindExactly) {
    using Limits = std::numeric_limits<float>;
    // Values that a careless text form would spoil: 1/3 needs nine significant digits, -0.0f can
    // lose its sign, and the subnormals can collapse to zero. 16777215 is 2^24 - 1, the last odd
    // integer a float holds exactly.
    const float floats[] = {
        0.1f,          1.0f / 3.0f,      -0.0f,       Limits::denorm_min(), Limits::min(),
        Limits::max(), Limits::lowest(), 16777215.0f, 3.14159274f,          -1.17549421e-38f};
    // Mixes a two-byte and a four-byte sequence with a quote, a newline and a backslash, which
    // JSON has to escape.
    const std::string name = "Zo\xC3\xAB \xF0\x9F\xA7\x9F \"quoted\"\n\\";  // UTF-8 text

    Preferences first(folder);
    EXPECT_TRUE(first.loadWarning().empty());
    ASSERT_TRUE(first.setString("nickname", name));
    ASSERT_TRUE(first.setString("\xE5\x90\x8D", ""));
    ASSERT_TRUE(first.setInt("low", std::numeric_limits<int>::min()));
    ASSERT_TRUE(first.setInt("high", std::numeric_limits<int>::max()));
    for (std::size_t i = 0; i < std::size(floats); ++i) {
        ASSERT_TRUE(first.setFloat(floatKey(i), floats[i]));
    }

    const Preferences second(folder);  // while the first is still open
    EXPECT_TRUE(second.loadWarning().empty());
    EXPECT_EQ(second.getString("nickname"), name);
    EXPECT_TRUE(second.hasKey("\xE5\x90\x8D"));
    // The fallback differs from the stored text, so getting it back would reveal a lost key.
    EXPECT_EQ(second.getString("\xE5\x90\x8D", "default"), "");
    EXPECT_EQ(second.getInt("low"), std::numeric_limits<int>::min());
    EXPECT_EQ(second.getInt("high"), std::numeric_limits<int>::max());
    for (std::size_t i = 0; i < std::size(floats); ++i) {
        SCOPED_TRACE(i);
        // 42 is not among the floats, so a missing key cannot pass by accident.
        const float read = second.getFloat(floatKey(i), 42.0f);
        // Compares bits because -0.0f == 0.0f is true for floats, which would hide a lost sign.
        EXPECT_EQ(std::bit_cast<std::uint32_t>(read), std::bit_cast<std::uint32_t>(floats[i]));
    }
}

TEST_F(PreferencesTest, WrongKindOrMissingKeyReturnsDefault) {
    Preferences prefs(folder);
    ASSERT_TRUE(prefs.setInt("coins", 5));
    // No conversion between kinds: the stored int 5 is not offered as 5.0f, the caller's fallback
    // is.
    EXPECT_EQ(prefs.getFloat("coins", 1.5f), 1.5f);
    EXPECT_EQ(prefs.getString("coins", "none"), "none");
    EXPECT_EQ(prefs.getInt("missing", 7), 7);
    EXPECT_FALSE(prefs.hasKey("missing"));

    // Setting another kind replaces the key's kind, on disk too.
    ASSERT_TRUE(prefs.setString("coins", "many"));
    const Preferences reopened(folder);
    EXPECT_EQ(reopened.getInt("coins", -1), -1);
    EXPECT_EQ(reopened.getString("coins"), "many");
}

TEST_F(PreferencesTest, DeletesPersist) {
    Preferences prefs(folder);
    ASSERT_TRUE(prefs.setInt("a", 1));
    ASSERT_TRUE(prefs.setFloat("b", 2.0f));
    ASSERT_TRUE(prefs.setString("c", "3"));
    EXPECT_TRUE(prefs.deleteKey("a"));
    // Deleting a key that was never set counts as success, since the wanted state already holds.
    EXPECT_TRUE(prefs.deleteKey("never-set"));
    // The temporary store reads the file as it stands now, while prefs is still open.
    EXPECT_FALSE(Preferences(folder).hasKey("a"));
    EXPECT_TRUE(Preferences(folder).hasKey("b"));

    EXPECT_TRUE(prefs.deleteAll());
    const Preferences reopened(folder);
    EXPECT_FALSE(reopened.hasKey("b"));
    EXPECT_FALSE(reopened.hasKey("c"));
    // Whatever deleteAll leaves on disk must still load as a normal, empty store.
    EXPECT_TRUE(reopened.loadWarning().empty());
}

TEST_F(PreferencesTest, RefusesNonFiniteFloatsAndInvalidUtf8) {
    Preferences prefs(folder);
    ASSERT_TRUE(prefs.setFloat("volume", 0.5f));
    // JSON has no literal for these three. A refused set has to name the key in its error and
    // leave the earlier 0.5 in place.
    for (float bad :
         {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
          -std::numeric_limits<float>::infinity()}) {
        const plat::StorageStatus status = prefs.setFloat("volume", bad);
        EXPECT_FALSE(status);
        EXPECT_THAT(status.error, HasSubstr("volume"));
        EXPECT_EQ(prefs.getFloat("volume"), 0.5f);
    }
    // The byte FF never occurs in UTF-8.
    EXPECT_FALSE(prefs.setString("name", "\xFF"));
    EXPECT_FALSE(prefs.setString("name", "\xED\xA0\x80"));  // a surrogate
    // Here the bad bytes are in the key, so keys are checked as well as values.
    EXPECT_FALSE(prefs.setInt("\xC0\x80", 1));              // an overlong NUL
    // E2 announces three bytes but the text ends after two.
    EXPECT_FALSE(prefs.setString("name", "cut \xE2\x82"));  // truncated sequence
    EXPECT_FALSE(prefs.hasKey("name"));
    // Reopening shows that none of the refused calls reached the file either.
    EXPECT_EQ(Preferences(folder).getFloat("volume"), 0.5f);
}

TEST_F(PreferencesTest, WritesOnlyWhenAValueChanges) {
    Preferences prefs(folder);
    ASSERT_TRUE(prefs.setInt("coins", 1));
    ASSERT_TRUE(prefs.setFloat("zero", -0.0f));
    // The store does not notice the change, because it answers from the values it holds in memory.
    // The sentinel therefore survives until the next real write.
    putFile(file, "sentinel");  // any rewrite would replace this

    EXPECT_TRUE(prefs.setInt("coins", 1));
    EXPECT_TRUE(prefs.setFloat("zero", -0.0f));
    EXPECT_TRUE(prefs.deleteKey("never-set"));
    EXPECT_EQ(fileText(file), "sentinel");

    // Comparing with == would call this unchanged and skip the write, so the stored sign would
    // stay negative.
    EXPECT_TRUE(prefs.setFloat("zero", 0.0f));  // equal as numbers, not the same value
    EXPECT_NE(fileText(file), "sentinel");
    // The fallback -1.0f has its sign bit set, so a missing key fails here too.
    EXPECT_FALSE(std::signbit(Preferences(folder).getFloat("zero", -1.0f)));
}

TEST_F(PreferencesTest, FoldersAreIndependent) {
    // Neither subfolder has been created by the test, so saving must also work for a folder that
    // is new.
    Preferences a(DataFolder(tmp.path() / "a"));
    Preferences b(DataFolder(tmp.path() / "b"));
    ASSERT_TRUE(a.setInt("slot", 1));
    ASSERT_TRUE(a.setString("only-a", "x"));
    ASSERT_TRUE(b.setInt("slot", 2));
    EXPECT_EQ(Preferences(DataFolder(tmp.path() / "a")).getInt("slot"), 1);
    EXPECT_EQ(Preferences(DataFolder(tmp.path() / "b")).getInt("slot"), 2);
    EXPECT_FALSE(Preferences(DataFolder(tmp.path() / "b")).hasKey("only-a"));
}

// Does without the fixture because every case needs a fresh folder of its own.
TEST(PreferencesFile, UnreadableFileIsMovedAsideNeverOverwritten) {
    // Besides broken syntax, the cases cover well-formed JSON with unusable content: ints one past
    // either limit (2147483647 + 1), a float beyond the range of about 3.4e38, one key under two
    // kinds and an unknown section. The last is valid but nested 100000 deep, which could exhaust
    // the stack of a recursive parser.
    const std::string cases[] = {
        "",
        "not json {",
        "[1, 2]",
        R"({"ints": {"a": 1.5}})",
        R"({"ints": {"a": 2147483648}})",
        R"({"ints": {"a": -2147483649}})",
        R"({"floats": {"f": 1e300}})",
        R"({"floats": {"f": "0.5"}})",
        R"({"strings": {"s": 5}})",
        R"({"ints": {"k": 1}, "strings": {"k": "x"}})",
        R"({"colours": {}})",
        R"({"ints": []})",
        "{\"strings\": {\"s\": \"\xC0\xAF\"}}",
        std::string(100000, '[') + std::string(100000, ']'),
    };
    for (const std::string& content : cases) {
        // Cuts the trace to 40 bytes, as the nested case is 200000 long.
        SCOPED_TRACE(content.substr(0, 40));
        TempDir tmp;
        const DataFolder folder(tmp.path());
        putFile(tmp.path() / "prefs.json", content);
        // An earlier bad file must not block the move; the newer content takes its place.
        putFile(tmp.path() / "prefs.json.bad", "an older bad file");

        Preferences prefs(folder);
        EXPECT_THAT(prefs.loadWarning(), HasSubstr("\"prefs.json.bad\""));
        EXPECT_FALSE(prefs.hasKey("a"));
        EXPECT_FALSE(fs::exists(tmp.path() / "prefs.json"));
        EXPECT_EQ(fileText(tmp.path() / "prefs.json.bad"), content);

        // Once the bad file is out of the way the store saves normally, and that save must not
        // disturb the copy set aside.
        ASSERT_TRUE(prefs.setInt("fresh", 1));
        const Preferences reopened(folder);
        EXPECT_TRUE(reopened.loadWarning().empty());
        EXPECT_EQ(reopened.getInt("fresh"), 1);
        EXPECT_EQ(fileText(tmp.path() / "prefs.json.bad"), content);
    }
}

TEST_F(PreferencesTest, UnreadableFileThatCannotBeMovedStaysAndRefusesChanges) {
    putFile(file, "garbage");
    // putFile creates prefs.json.bad as a folder in order to hold this entry.
    putFile(tmp.path() / "prefs.json.bad" / "blocking", "x");  // a folder cannot be replaced

    Preferences prefs(folder);
    EXPECT_THAT(prefs.loadWarning(), HasSubstr("not be saved"));
    const plat::StorageStatus status = prefs.setInt("coins", 1);
    EXPECT_FALSE(status);
    EXPECT_THAT(status.error, HasSubstr("prefs.json"));
    // The refused change must not linger in memory, or the game would see a value that is lost on
    // restart.
    EXPECT_FALSE(prefs.hasKey("coins"));
    EXPECT_EQ(fileText(file), "garbage");
}

TEST_F(PreferencesTest, FailedWriteKeepsTheOldValue) {
    Preferences prefs(folder);
    ASSERT_TRUE(prefs.setInt("coins", 1));
    // The regular file has to go first, since putFile then creates a folder of the same name.
    fs::remove(file);
    putFile(file / "blocking", "x");  // the file cannot be replaced now

    const plat::StorageStatus status = prefs.setInt("coins", 2);
    EXPECT_FALSE(status);
    EXPECT_THAT(status.error, HasSubstr("prefs.json"));
    // The set is undone in memory when the write fails: the value is 1 again, not 2. The failed
    // deleteAll below keeps its keys in the same way.
    EXPECT_EQ(prefs.getInt("coins"), 1);
    EXPECT_FALSE(prefs.deleteAll());
    EXPECT_TRUE(prefs.hasKey("coins"));
}

}  // namespace
