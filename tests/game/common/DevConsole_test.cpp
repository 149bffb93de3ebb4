// The on-screen console over the device's log.

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "game/common/DevConsole.h"
#include "platform/core/engine.h"
#include "platform/ui/text.h"
#include "tests/support/harness.h"

namespace {

// Sets up one console with its text on a single object, so each test can read what the player
// would see from text->text and what is stored from entries().
class DevConsoleTest : public ::testing::Test {
  protected:
    // The console is built inside a construction bracket so that consoleText is assigned before
    // the console first looks for it. Added outside such a bracket, as in
    // DevConsoleMissingTextTest, it logs straight away that the variable is not assigned.
    DevConsoleTest() {
        fx.engine().beginConstruction();
        plat::GameObject* o = fx.engine().createObject("Console");
        text = o->addComponent<plat::ui::Text>();
        text->text = "authored placeholder";
        console = o->addComponent<DevConsole>();
        console->consoleText = text;
        fx.engine().endConstruction();
    }
    test::DeviceFixture fx;
    plat::ui::Text* text;
    DevConsole* console;
};

TEST_F(DevConsoleTest, ShowsErrorsAndExceptionsWithTheirStackOnly) {
    EXPECT_EQ(text->text, "");  // cleared when created
    EXPECT_EQ(DevConsole::instance->get(), console);
    plat::logInfo("plain");
    plat::logWarning("careful");
    plat::logAssertion("asserted");
    EXPECT_EQ(text->text, "");
    // The call runs as the console's "update", which is where the stack line
    // "Console/DevConsole.update" comes from. The exception does not leave guarded; it is logged
    // like the error before it, so the test goes on.
    fx.device().guarded(console, "update", [] {
        plat::logError("broke");
        throw std::runtime_error("threw");
    });
    // An entry is a newline, the message, another newline and the stack. A line from Print has no
    // stack, hence the plain "\nhello" below.
    EXPECT_EQ(text->text, "\nbroke\nConsole/DevConsole.update\nthrew\nConsole/DevConsole.update");
    DevConsole::Print("hello");
    EXPECT_EQ(console->entries().back(), "\nhello");
    console->Clear();
    EXPECT_EQ(text->text, "");
}

TEST_F(DevConsoleTest, KeepsTheLast200Entries) {
    for (int i = 1; i <= 250; ++i)
        DevConsole::Print(std::to_string(i));
    // Of 250 printed lines the first 50 are dropped from the front, so the oldest one left is 51.
    ASSERT_EQ(console->entries().size(), DevConsole::kMaxEntries);
    EXPECT_EQ(console->entries().front(), "\n51");
    EXPECT_EQ(console->entries().back(), "\n250");
    std::string shown;
    for (int i = 51; i <= 250; ++i)
        shown += "\n" + std::to_string(i);
    EXPECT_EQ(text->text, shown);
}

TEST_F(DevConsoleTest, ADestroyedConsoleHearsNothingMore) {
    fx.engine().destroy(console);  // the text on the same object stays
    fx.step();
    EXPECT_EQ(DevConsole::instance->get(), nullptr);
    plat::logError("after");  // would reach freed memory if still subscribed
    DevConsole::Print("nobody");
    EXPECT_EQ(text->text, "");
}

TEST(DevConsoleMissingTextTest, WorksWithoutItsTextAndSaysSo) {
    test::DeviceFixture fx;
    auto* console = fx.engine().createObject("Console")->addComponent<DevConsole>();
    EXPECT_TRUE(fx.device().log().contains("variable not assigned!"));
    plat::logError("still kept");
    // Finding the prefix at position 0 makes this a starts-with check; the stack that follows the
    // message is left open.
    EXPECT_EQ(console->entries().back().rfind("\nstill kept\n", 0), 0u);
}

}  // namespace
