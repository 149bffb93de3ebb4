// The save files as JSON, and zsurv-save as maintainers run it: dump then write reproduces
// every reference file, check says why a file does not read, and bad input or usage gives its
// exit code.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "apps/tools/save/save_json.h"
#include "tests/game/save/save_test_support.h"
#include "tests/support/harness.h"

namespace {

using namespace save_test;
namespace fs = std::filesystem;

// Works on the library functions without the tool. Just "root" is compared here, because the
// reference JSON also has "bytes" and "gameAssembly" beside it, which the dump test checks.
TEST(SaveJson, ReferenceFilesReadToTheRecordsTheirJsonDescribes) {
    for (const char* name : kReferenceFiles) {
        SCOPED_TRACE(name);
        save_tool::DecodedFile d = save_tool::decodeFile(fixtureBytes(std::string(name) + ".dat"));
        ASSERT_TRUE(d.ok()) << d.error;
        EXPECT_TRUE(d.warnings.empty());
        EXPECT_TRUE(sameJson(save_tool::toJson(d.record),
                             fixtureJson(std::string(name) + ".json").at("root")));
    }
}

// code is -1 when the tool was ended by a signal, a value that no expectation here accepts.
struct ToolRun {
    int code = -1;
    std::string out, err;
};

class SaveTool : public ::testing::Test {
  protected:
    test::TempDir dir;

    std::string text(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // args goes into the shell command as it stands, so callers quote paths themselves. input
    // travels through a file, which spares JSON text the shell's quoting and gives the tool an
    // empty stdin by default.
    ToolRun run(const std::string& args, const std::string& input = "") {
        const fs::path in = dir.path() / "stdin", out = dir.path() / "stdout",
                       err = dir.path() / "stderr";
        // The temporary stream is closed at the end of this statement, so the whole input is in
        // the file before the command starts.
        std::ofstream(in, std::ios::binary) << input;
        std::string command = std::string("'") + ZSURV_SAVE_TOOL + "' " + args + " <'" +
                              in.string() + "' >'" + out.string() + "' 2>'" + err.string() + "'";
        int status = std::system(command.c_str());
        ToolRun r;
        // system returns a wait status, not the exit code: on Linux an exit with 1 arrives as 256.
        // A tool that cannot be started gives the shell's 126 or 127, so it is not mistaken for
        // the 1 or 2 that the tests expect.
        r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        r.out = text(out);
        r.err = text(err);
        return r;
    }
    // Quoted for use within run's arguments, so the result does not work as a file system path.
    static std::string fixture(const std::string& name) {
        return "'" + kFixtures + "/" + name + "'";
    }
};

TEST_F(SaveTool, DumpThenWriteReproducesEveryReferenceFile) {
    for (const char* name : kReferenceFiles) {
        SCOPED_TRACE(name);
        const std::string dat = std::string(name) + ".dat";
        ToolRun dump = run("dump " + fixture(dat));
        ASSERT_EQ(dump.code, 0) << dump.err;
        Json doc = Json::parse(dump.out);
        Json want = fixtureJson(std::string(name) + ".json");
        EXPECT_EQ(doc.at("bytes"), want.at("bytes"));
        EXPECT_EQ(doc.at("gameAssembly"), want.at("gameAssembly"));
        EXPECT_TRUE(sameJson(doc.at("root"), want.at("root")));

        const fs::path written = dir.path() / dat;
        ToolRun write = run("write '" + written.string() + "'", dump.out);
        ASSERT_EQ(write.code, 0) << write.err;
        EXPECT_EQ(text(written), text(kFixtures + "/" + dat));

        // The independent description itself writes the same file.
        fs::remove(written);
        // The file from the first write was removed just above, so the bytes compared next can
        // come from this run alone.
        ToolRun fromReference = run("write '" + written.string() + "'", want.dump());
        ASSERT_EQ(fromReference.code, 0) << fromReference.err;
        EXPECT_EQ(text(written), text(kFixtures + "/" + dat));
    }
}

TEST_F(SaveTool, CheckSaysWhetherAFileReadsAndWhyNot) {
    struct Case {
        std::string file;
        int code;
        // Looked for in both outputs joined, so the test does not fix which stream carries the
        // message.
        const char* says;
    };
    const Case cases[] = {
        {fixture("world-two-players.dat"), 0, "reads as SaveData with 2 profiles"},
        {fixture("account.dat"), 0, "reads as PlayerAccountData"},
        {fixture("cosmetics.dat"), 0, "reads as cosmetics.CosmeticsData"},
        {fixture("bad/truncated-half.dat"), 1, "unreadable: truncated"},
        {fixture("bad/renamed-class.dat"), 1, "unknown class 'SaveDatX'"},
        {fixture("bad/member-retyped.dat"), 1, "'time'"},
        {fixture("bad/empty.dat"), 1, "empty"},
        {"'" + (dir.path() / "missing.save").string() + "'", 1, "no such file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        ToolRun r = run("check " + c.file);
        EXPECT_EQ(r.code, c.code) << r.err;
        EXPECT_NE((r.out + r.err).find(c.says), std::string::npos) << r.out << r.err;
    }
    EXPECT_EQ(run("dump " + fixture("bad/trailing-bytes.dat")).code, 1);
}

TEST_F(SaveTool, BadJsonIsRefusedWithWhereAndNothingIsWritten) {
    Json account = fixtureJson("account.json");
    Json world = fixtureJson("world-two-players.json");
    // doc is taken by value, so each case alters one place in a fresh copy of a document that
    // otherwise can be written. Assigning through a pointer adds a member that is not there, as
    // "/root/extra" needs.
    auto with = [](Json doc, const Json::json_pointer& at, Json value) {
        doc[at] = std::move(value);
        return doc.dump();
    };
    struct Case {
        std::string input;
        const char* says;
    };
    // Several values lie just past a rule: 3000000000 is over the 32-bit maximum of 2147483647,
    // 1e39 is over the largest float of about 3.4e38, nine effects exceed eight, and slot 3 lies
    // past the count of 2.
    const Case cases[] = {
        {"{not json", "not JSON"},
        {with(account, "/root/$type"_json_pointer, "Intruder"), "root: expected a SaveData"},
        {with(account, "/root/currency"_json_pointer, 3000000000LL), "root.currency: "},
        {with(account, "/root/currency"_json_pointer, 1.5), "root.currency: expected an integer"},
        {with(account, "/root/extra"_json_pointer, 1), "unknown member \"extra\""},
        {with(account, "/root/ownedEmotes/items/0"_json_pointer, "3"), "ownedEmotes.items[0]"},
        {with(world, "/root/AllPlayerData/_size"_json_pointer, 5), "_size"},
        {with(world, "/root/AllPlayerData/_items/items/3"_json_pointer,
              world["root"]["AllPlayerData"]["_items"]["items"][0]),
         "slots past _size must be null"},
        {with(world, "/root/AllPlayerData/_items/items/0/position/x"_json_pointer, 1e39),
         "position.x: out of the float range"},
        {with(world, "/root/AllPlayerData/_items/items/0/effects/items"_json_pointer,
              Json::array({0, 1, 2, 3, 4, 5, 6, 7, 0})),
         "more than 8 effects"},
        {with(world, "/root/serverData/time"_json_pointer, nullptr), "serverData.time"},
    };
    // The cases share this target: as none may create it, finding it after a case is a failure of
    // that case.
    const fs::path target = dir.path() / "out.save";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.says);
        ToolRun r = run("write '" + target.string() + "'", c.input);
        EXPECT_EQ(r.code, 1);
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
        EXPECT_FALSE(fs::exists(target));
    }
}

TEST_F(SaveTool, UsageErrorsExitWithTwo) {
    // Exit code 2 is for wrong usage, apart from the 1 given for unreadable or refused input. The
    // cases are no command, a missing operand, an unknown command and one operand too many.
    for (const char* args : {"", "dump", "frobnicate x", "check a b", "write"}) {
        SCOPED_TRACE(args);
        EXPECT_EQ(run(args).code, 2);
    }
    EXPECT_EQ(run("--help").code, 0);
}

}  // namespace
