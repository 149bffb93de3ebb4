/*
 * Checks a small line-based script language that drives a game, first as text turned into steps
 * and then as steps carried out. The parse tests call parseScript and look either at the fields of
 * the steps or at the exact error. The run tests go through the helper run, which parses the text
 * and hands the result to runScript together with a FakeDriver. That driver keeps a frame counter
 * which moves only when the runner steps a frame, and its label, health, flags and log are worked
 * out from it, so timing can be checked to the frame. Results are read from the reason, the
 * progress lines and the driver's recorded calls.
 */
#include <gtest/gtest.h>

#include <map>

#include "apps/zsurv/script.h"

using zsurv::parseScript;
using K = zsurv::ScriptStep::Kind;

namespace {

TEST(ScriptParse, EveryCommand) {
    auto s = parseScript(R"(# a comment line
click Canvas/Menu/Play
type Canvas/Name "Ann \"A\" Lee"   # trailing comment
press Controls/Jump
release Controls/Jump
touch 100 200.5
touch 1 2 0.5
wait 1.5
wait 10 frames
unfocus
focus
expect text Canvas/Label "Hello world" within 2
expect log "Saved"
expect gone Player/NameLabel within 3
)");
    ASSERT_TRUE(s.ok()) << s.error;
    // ASSERT stops the test here on a wrong count, so the indexing below can't run past the end of
    // steps.
    ASSERT_EQ(s.steps.size(), 13u);
    EXPECT_EQ(s.steps[0].kind, K::Click);
    EXPECT_EQ(s.steps[0].path, "Canvas/Menu/Play");
    EXPECT_EQ(s.steps[0].line, 2);
    // An escaped quote inside quoted text is kept as a plain quote, and the # part after the
    // closing quote is dropped.
    EXPECT_EQ(s.steps[1].text, "Ann \"A\" Lee");
    EXPECT_EQ(s.steps[4].kind, K::Touch);
    EXPECT_FLOAT_EQ(s.steps[4].y, 200.5f);
    // This touch gives no hold, so the default of 0.1 seconds applies; the next one overrides it
    // with 0.5.
    EXPECT_FLOAT_EQ(s.steps[4].seconds, 0.1f);
    EXPECT_FLOAT_EQ(s.steps[5].seconds, 0.5f);
    // A wait given in frames is stored in frames, not turned into seconds, because the length of a
    // frame isn't known while parsing.
    EXPECT_EQ(s.steps[7].frames, 10);
    EXPECT_EQ(s.steps[8].kind, K::Unfocus);
    EXPECT_EQ(s.steps[10].kind, K::ExpectText);
    // The number after within lands in seconds, the same field that holds the length of a touch.
    EXPECT_FLOAT_EQ(s.steps[10].seconds, 2.0f);
    EXPECT_EQ(s.steps[11].kind, K::ExpectLog);
    EXPECT_EQ(s.steps[12].kind, K::ExpectGone);
    EXPECT_EQ(s.steps[12].path, "Player/NameLabel");
    EXPECT_FLOAT_EQ(s.steps[12].seconds, 3.0f);
}

TEST(ScriptParse, GameCommands) {
    auto s = parseScript(R"(drag 250 250 250 400
drag 1 2 3 4 0.5
lift
spawn Player
spawn Player at 0 28.5 -372
frametime 0.5
watch Player
set Player health 100
call HUD PlayerCanvas hideStartScreen
call Controls MobileControlsHandler JumpInput true
expect Player health < 100.5 within 2
expect Player pose == crouch
expect Player alive != true
expect Player name == "two words"
)");
    ASSERT_TRUE(s.ok()) << s.error;
    ASSERT_EQ(s.steps.size(), 14u);
    using VK = zsurv::ScriptValue::Kind;
    EXPECT_EQ(s.steps[0].kind, K::Drag);
    EXPECT_FALSE(s.steps[0].placed);  // held until lift
    EXPECT_FLOAT_EQ(s.steps[0].y2, 400.0f);
    // For a drag, placed tells that a hold time was given, so the finger goes up by itself. For
    // spawn the same field tells that a position followed the name, as steps 3 and 4 show.
    EXPECT_TRUE(s.steps[1].placed);
    EXPECT_FLOAT_EQ(s.steps[1].seconds, 0.5f);
    EXPECT_EQ(s.steps[2].kind, K::Lift);
    EXPECT_EQ(s.steps[3].path, "Player");
    EXPECT_FALSE(s.steps[3].placed);
    EXPECT_TRUE(s.steps[4].placed);
    EXPECT_FLOAT_EQ(s.steps[4].z, -372.0f);
    EXPECT_EQ(s.steps[5].kind, K::FrameTime);
    EXPECT_EQ(s.steps[6].kind, K::Watch);
    EXPECT_EQ(s.steps[7].kind, K::Set);
    // The kind of a value comes from how it is written: 100 is a Number, true a Bool, and both the
    // bare word crouch and the quoted "two words" are Text.
    EXPECT_EQ(s.steps[7].value.kind, VK::Number);
    EXPECT_EQ(s.steps[8].kind, K::Call);
    EXPECT_EQ(s.steps[8].operation, "hideStartScreen");
    // A call without an argument carries the kind None, which keeps it apart from one that passes
    // an empty text or false.
    EXPECT_EQ(s.steps[8].value.kind, VK::None);
    EXPECT_EQ(s.steps[9].value.kind, VK::Bool);
    EXPECT_EQ(s.steps[10].kind, K::ExpectValue);
    EXPECT_EQ(s.steps[10].operation, "<");
    EXPECT_DOUBLE_EQ(s.steps[10].value.number, 100.5);
    EXPECT_FLOAT_EQ(s.steps[10].seconds, 2.0f);
    EXPECT_EQ(s.steps[11].value.kind, VK::Text);
    EXPECT_EQ(s.steps[11].value.text, "crouch");
    EXPECT_EQ(s.steps[12].value.kind, VK::Bool);
    EXPECT_EQ(s.steps[13].value.text, "two words");
}

TEST(ScriptParse, MalformedLinesNameTheLine) {
    // Each pair is a script and its whole error message, so rewording a message in the parser
    // means changing it here. The blank first line in the second case shows that empty lines are
    // counted. Several cases sit just outside a limit: 256 for hit, 0 for give and frametime. The
    // word nan needs its own case, since number parsing in C++ can accept it and comparisons with
    // it are false, which lets it slip past a plain range check.
    const std::pair<const char*, const char*> cases[] = {
        {"jump", "line 1: unknown command 'jump'"},
        {"\nclick", "line 2: click takes one object path"},
        {"type A noquotes", "line 1: type takes a path and a quoted text"},
        {"type A \"open", "line 1: unterminated text"},
        {"wait -1", "line 1: wait takes SECONDS or N frames"},
        {"wait 2.5 frames", "line 1: wait takes SECONDS or N frames"},
        {"wait nan", "line 1: wait takes SECONDS or N frames"},
        {"touch 1", "line 1: touch takes X Y and an optional hold in seconds"},
        {"expect text A \"x\" within",
         "line 1: expected nothing or 'within SECONDS' after the text"},
        {"expect colour A",
         "line 1: expect takes 'text PATH \"text\"', 'log \"text\"', 'gone PATH' or 'PATH NAME OP "
         "VALUE'"},
        {"expect A health =< 3",
         "line 1: expect takes 'text PATH \"text\"', 'log \"text\"', 'gone PATH' or 'PATH NAME OP "
         "VALUE'"},
        {"expect gone \"A\"",
         "line 1: expect takes 'text PATH \"text\"', 'log \"text\"', 'gone PATH' or 'PATH NAME OP "
         "VALUE'"},
        {"expect A health < 3 within",
         "line 1: expected nothing or 'within SECONDS' after the text"},
        {"drag 1 2 3", "line 1: drag takes X1 Y1 X2 Y2 and an optional hold in seconds"},
        {"drag 1 2 3 4 -1", "line 1: drag takes X1 Y1 X2 Y2 and an optional hold in seconds"},
        {"lift now", "line 1: lift takes nothing"},
        {"spawn", "line 1: spawn takes a prefab name and an optional 'at X Y Z'"},
        {"spawn P at 1 2", "line 1: spawn takes a prefab name and an optional 'at X Y Z'"},
        {"spawn P near 1 2 3", "line 1: spawn takes a prefab name and an optional 'at X Y Z'"},
        {"frametime 0", "line 1: frametime takes SECONDS above 0 and at most 1"},
        {"frametime 2", "line 1: frametime takes SECONDS above 0 and at most 1"},
        {"watch", "line 1: watch takes one object path"},
        {"set A health", "line 1: set takes PATH NAME VALUE"},
        {"call A B", "line 1: call takes PATH COMPONENT OPERATION and an optional argument"},
        {"move 1", "line 1: move takes X Y"},
        {"move 1 y", "line 1: move takes X Y"},
        {"inventory", "line 1: inventory takes one object path"},
        {"equip Player", "line 1: equip takes PATH ITEM_ID"},
        {"equip Player \"rifle\"", "line 1: equip takes PATH ITEM_ID"},
        {"ad", "line 1: ad takes grant or fail"},
        {"ad \"grant\"", "line 1: ad takes grant or fail"},
        {"ad grant now", "line 1: ad takes grant or fail"},
        {"give Player", "line 1: give takes PATH ITEM_ID and an optional COUNT"},
        {"give Player wood 0", "line 1: give takes a COUNT from 1 to 1000"},
        {"give Player wood 2.5", "line 1: give takes a COUNT from 1 to 1000"},
        {"hit Zombie", "line 1: hit takes PATH and an AMOUNT from 0 to 255"},
        {"hit Zombie 256", "line 1: hit takes PATH and an AMOUNT from 0 to 255"},
        {"hit Zombie -1", "line 1: hit takes PATH and an AMOUNT from 0 to 255"},
        {"hit Zombie 2.5", "line 1: hit takes PATH and an AMOUNT from 0 to 255"},
        {"ad skip", "line 1: ad takes grant or fail"},
        {"load", "line 1: load takes a scene name"},
        {"load A B", "line 1: load takes a scene name"},
        {"place Player 1", "line 1: place takes PATH X Z or PATH near TARGET DISTANCE (0 to 1000)"},
        {"place Player near Zombie",
         "line 1: place takes PATH X Z or PATH near TARGET DISTANCE (0 to 1000)"},
        {"place Player near Zombie -1",
         "line 1: place takes PATH X Z or PATH near TARGET DISTANCE (0 to 1000)"},
        {"place Player by Zombie 3",
         "line 1: place takes PATH X Z or PATH near TARGET DISTANCE (0 to 1000)"},
        {"face Player", "line 1: face takes PATH TARGET"},
        {"face Player \"Zombie\"", "line 1: face takes PATH TARGET"},
    };
    for (auto& [text, error] : cases) {
        auto s = parseScript(text);
        EXPECT_EQ(s.error, error) << text;
        // An error must leave no steps behind, so a caller can't run part of a script that failed
        // to parse.
        EXPECT_TRUE(s.steps.empty());
    }
}

// A pretend game: one label whose text changes a few frames after a click.
struct FakeDriver : zsurv::ScriptDriver {
    // The game's only clock. It starts at 0 and goes up by one in stepFrame, so a frame number in
    // an expected result is the number of steps the runner has made.
    int frame = 0;
    // Holds -1 until Button is clicked; stepFrame tests for that, as frame 0 is a valid time for a
    // click.
    int clickedAt = -1;
    std::map<std::string, std::string> texts{{"Label", "idle"}};
    // One entry for each recorded command, in the order received. Clicks, typed text and frame
    // time changes aren't recorded; they show in the other fields.
    std::vector<std::string> calls;
    // An empty string means success and anything else is the reason for failure, which the runner
    // puts after the script's line number. The other commands that return a string follow the same
    // rule.
    std::string click(const std::string& p) override {
        if (p != "Button") return "no object at " + p;
        clickedAt = frame;
        return {};
    }
    // Typing at an unknown path creates its entry, so this never fails and textOf finds the path
    // afterwards.
    std::string type(const std::string& p, const std::string& t) override {
        texts[p] = t;
        return {};
    }
    // The comma operator records the call first and then yields the empty string that means
    // success.
    std::string press(const std::string& p) override { return calls.push_back("press " + p), ""; }
    std::string release(const std::string& p) override {
        return calls.push_back("release " + p), "";
    }
    std::string touchDown(float, float) override { return calls.push_back("down"), ""; }
    // Coordinates are cut to whole numbers to keep the expected strings short, so a test can't see
    // a wrong fraction here. The touchDown above drops its position altogether.
    std::string touchMove(float x, float y) override {
        return calls.push_back("move " + std::to_string(int(x)) + " " + std::to_string(int(y))), "";
    }
    // The frame is recorded because it shows how long the finger was held, which the order of
    // calls alone wouldn't.
    std::string touchUp() override { return calls.push_back("up at " + std::to_string(frame)), ""; }
    // A null at means that no position was given. Otherwise it points to X, Y and Z, of which only
    // Z is recorded, so "at 1 2 3" shows up as "at 3".
    std::string spawn(const std::string& prefab, const float* at) override {
        calls.push_back("spawn " + prefab + (at ? " at " + std::to_string(int(at[2])) : ""));
        return {};
    }
    void setFrameTime(float s) override { frameTime_ = s; }
    std::string watch(const std::string& p) override { return calls.push_back("watch " + p), ""; }
    // "Body": health falls by 10 a frame from 100; pose is a word, alive a flag.
    zsurv::ValueRead valueOf(const std::string& p, const std::string& name) override {
        // The first member is the error and the second the value. Body stays readable here for
        // good, even after exists stops reporting it at frame 4, so the value tests can go on past
        // that point.
        if (p != "Body") return {"no object at " + p, {}};
        if (name == "health") return {{}, zsurv::ScriptValue::of(100.0 - 10.0 * frame)};
        if (name == "pose") return {{}, zsurv::ScriptValue::of(std::string("crouch"))};
        if (name == "alive") return {{}, zsurv::ScriptValue::of(frame < 4)};
        return {"unknown value '" + name + "'", {}};
    }
    std::string set(const std::string& p, const std::string& name,
                    const zsurv::ScriptValue& v) override {
        // show gives the value as text, so the recorded string doesn't tell a number from a quoted
        // text with the same digits.
        return calls.push_back("set " + p + " " + name + " " + v.show()), "";
    }
    std::string call(const std::string& p, const std::string& c, const std::string& op,
                     const zsurv::ScriptValue& arg) override {
        return calls.push_back("call " + p + " " + c + " " + op + " " + arg.show()), "";
    }
    std::string nextRewardedAd(bool grant) override {
        return calls.push_back(grant ? "ad grant" : "ad fail"), "";
    }
    std::string hit(const std::string& path, int amount) override {
        return calls.push_back("hit " + path + " " + std::to_string(amount)), "";
    }
    std::string give(const std::string& path, const std::string& itemId, int count) override {
        calls.push_back("give " + path + " " + itemId + " " + std::to_string(count));
        return {};
    }
    std::string inventory(const std::string& path) override {
        return calls.push_back("inventory " + path), "";
    }
    std::string equip(const std::string& path, const std::string& id) override {
        return calls.push_back("equip " + path + " " + id), "";
    }
    std::string load(const std::string& scene) override {
        return calls.push_back("load " + scene), "";
    }
    std::string place(const std::string& path, float x, float z) override {
        return calls.push_back("place " + path + " " + std::to_string(int(x)) + " " +
                               std::to_string(int(z))),
               "";
    }
    std::string placeNear(const std::string& path, const std::string& target,
                          float distance) override {
        return calls.push_back("place " + path + " near " + target + " " +
                               std::to_string(int(distance))),
               "";
    }
    std::string face(const std::string& path, const std::string& target) override {
        return calls.push_back("face " + path + " " + target), "";
    }
    void setFocus(bool f) override { calls.push_back(f ? "focus" : "unfocus"); }
    // An empty optional means there is no text widget at the path, which the runner reports
    // differently from a widget showing the wrong text.
    std::optional<std::string> textOf(const std::string& p) override {
        auto it = texts.find(p);
        if (it == texts.end()) return std::nullopt;
        return it->second;
    }
    // The line "ready" counts as logged from frame 3 on, so an expectation made earlier has to
    // wait for it.
    bool logContains(const std::string& t) override { return t == "ready" && frame >= 3; }
    // "Body" is there for its first four frames.
    bool exists(const std::string& p) override { return p == "Body" && frame < 4; }
    void stepFrame() override {
        // The counter goes up before the check, so a click at frame 0 changes the label during the
        // fifth step, when frame becomes 5.
        ++frame;
        if (clickedAt >= 0 && frame == clickedAt + 5) texts["Label"] = "clicked";
    }
    float frameTime() const override { return frameTime_; }
    // At 0.1 seconds a frame, "within 1" leaves room for ten frames and "within 0.2" for two. The
    // expected frame numbers and found values below depend on this.
    float frameTime_ = 0.1f;
};

// Parses and runs in one go. A script that doesn't parse is passed on as it is, and runScript
// reports the parser's error as its reason. The driver belongs to the caller, who can inspect it
// afterwards; since its frame and calls are never reset, each script needs a new one.
zsurv::ScriptResult run(const std::string& text, FakeDriver& d,
                        std::vector<std::string>* lines = nullptr) {
    return zsurv::runScript(parseScript(text), d, [&](const std::string& l) {
        if (lines) lines->push_back(l);
    });
}

TEST(ScriptRun, StepsRunInOrderWithProgressLines) {
    FakeDriver d;
    std::vector<std::string> lines;
    auto r =
        run("click Button\nexpect text Label \"clicked\" within 1\ntouch 5 5 0.3\nunfocus\n"
            "expect log \"ready\"\nwait 2 frames\n",
            d, &lines);
    EXPECT_TRUE(r.ok) << r.reason;
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_EQ(lines[0], "[1/6] line 1: click Button");
    // The click falls on frame 0, so the label changes at frame 5 and the expectation ends there.
    // The touch then holds for 0.3 seconds, three frames, and lifts at frame 8.
    EXPECT_EQ(d.calls, (std::vector<std::string>{"down", "up at 8", "unfocus"}));
}

TEST(ScriptRun, AHeldDragRunsUnderLaterStepsUntilLifted) {
    FakeDriver d;
    auto r = run("drag 250 250 250 400\nwait 3 frames\nmove 700 80\nlift\ndrag 1 1 2 2 0.2\n", d);
    EXPECT_TRUE(r.ok) << r.reason;
    // The first drag takes two frames, the wait three and the move one, which puts the lift at
    // frame 6. The finger stays down through the wait because that drag has no hold time; the last
    // drag has one and lifts without a lift command.
    EXPECT_EQ(d.calls, (std::vector<std::string>{"down", "move 250 400", "move 700 80", "up at 6",
                                                 "down", "move 2 2", "up at 10"}));
    // Left down at the end (or at a failure), the finger is lifted.
    FakeDriver e;
    EXPECT_TRUE(run("drag 1 1 2 2", e).ok);
    EXPECT_EQ(e.calls.back(), "up at 2");
    FakeDriver f;
    EXPECT_FALSE(run("drag 1 1 2 2\nclick Nope", f).ok);
    // The failing click comes while the finger is still down, so the runner must lift it on the
    // way out of a failure as well as at a normal end.
    EXPECT_EQ(f.calls.back(), "up at 2");
}

TEST(ScriptRun, GameCommandsReachTheDriver) {
    FakeDriver d;
    auto r =
        run("spawn Player\nspawn Player at 1 2 3\nwatch Player\nset Player health 50\n"
            "call HUD PlayerCanvas hideStartScreen\ncall C M JumpInput true\nload MainMenu\n"
            "frametime 0.5\n"
            "ad fail\nad grant\ngive Player wood\ngive Player rifle_mag 3\ninventory Player\n"
            "hit Zombie 255\nequip Player rifle\nplace Player 10 -20\n"
            "place Player near ZombieZones/TownZone#0 12\nface Player ZombieZones/TownZone#1\n"
            "wait 1\n",
            d);
    EXPECT_TRUE(r.ok) << r.reason;
    // The list also fixes some defaults: give without a count passes 1, and a call without an
    // argument shows as "nothing". The paths ending in #0 and #1 arrive whole, so a # inside a
    // word must not start a comment. The frametime command leaves no entry, which is why the frame
    // time is checked separately.
    EXPECT_EQ(
        d.calls,
        (std::vector<std::string>{
            "spawn Player", "spawn Player at 3", "watch Player", "set Player health 50",
            "call HUD PlayerCanvas hideStartScreen nothing", "call C M JumpInput true",
            "load MainMenu", "ad fail", "ad grant", "give Player wood 1", "give Player rifle_mag 3",
            "inventory Player", "hit Zombie 255", "equip Player rifle", "place Player 10 -20",
            "place Player near ZombieZones/TownZone#0 12", "face Player ZombieZones/TownZone#1"}));
    EXPECT_FLOAT_EQ(d.frameTime(), 0.5f);
    // Adding a command to the script changes the 15 only if that command lets a frame pass. The
    // last term is 1 / 0.5 = 2 and would be 10 if the new frame time were not used by the wait.
    EXPECT_EQ(d.frame, 15 + 2);  // a frame after each of 15 commands, then 1 s of 0.5 s frames
}

TEST(ScriptRun, ValueExpectationsWaitCompareAndSayWhatTheyFound) {
    // An empty reason means the script must pass. With "within 0.2" health is read at frames 0, 1
    // and 2, so the last value found is 80. Quoted "100" is text and never equals the number 100,
    // though both print alike. Remembering uses no frame, or health would have dropped to 90
    // before the comparison on the next line. A thing that was never there counts as gone, while
    // reading a value from it is an error.
    const std::pair<const char*, const char*> cases[] = {
        {"expect Body health < 75 within 1", ""},  // 70 after three frames
        {"expect Body health <= 100", ""},
        {"expect Body pose == crouch", ""},
        {"expect Body pose != stand", ""},
        {"expect Body alive == false within 1", ""},
        {"expect Body health < 75 within 0.2", "line 1: expected Body health < 75, found 80"},
        {"expect Body pose == stand within 0.2",
         "line 1: expected Body pose == stand, found crouch"},
        {"expect Body alive == true\nwait 5 frames\nexpect Body alive == true",
         "line 3: expected Body alive == true, found false"},
        {"expect Body pose > 3", "line 1: > compares numbers, not crouch and 3"},
        {"expect Body health == \"100\"", "line 1: expected Body health == 100, found 100"},
        {"expect Body colour == red", "line 1: unknown value 'colour'"},
        {"expect Nobody health > 1", "line 1: no object at Nobody"},
        {"expect gone Body within 1", ""},
        {"expect gone Nobody", ""},
        {"expect gone Body within 0.2", "line 1: Body is still there"},
        {"remember Body health\nexpect Body health == remembered", ""},
        {"remember Body health\nwait 5 frames\nexpect Body health == remembered",
         "line 3: expected Body health == 100 (remembered), found 50"},
        {"expect Body health == remembered", "line 1: no health of Body was remembered"},
        {"remember Body colour", "line 1: unknown value 'colour'"},
        {"remember text Label\nexpect text Label remembered", ""},
        {"expect text Label remembered", "line 1: no text of Label was remembered"},
        {"remember text Other", "line 1: no text widget at Other"},
        {"remember Body", "line 1: remember takes PATH NAME or text PATH"},
        {"lift", "line 1: no finger is down"},
        {"move 3 4", "line 1: no finger is down"},
        {"drag 1 1 2 2\ntouch 5 5", "line 2: a finger is already down (lift it first)"},
    };
    for (auto& [text, reason] : cases) {
        // A new driver for every case puts health back to 100 and the frame to 0, which the
        // expected numbers rely on.
        FakeDriver d;
        auto r = run(text, d);
        EXPECT_EQ(r.reason, reason) << text;
        // Ties the two results together: ok must be true exactly when no reason is expected.
        EXPECT_EQ(r.ok, std::string(reason).empty()) << text;
    }
}

// A printed value is its own progress line under the step's; an unknown value fails the step.
TEST(ScriptRun, PrintShowsAValueUnderItsStep) {
    FakeDriver d;
    std::vector<std::string> lines;
    auto r = run("print Body pose\nprint Body health\n", d, &lines);
    EXPECT_TRUE(r.ok) << r.reason;
    EXPECT_EQ(lines, (std::vector<std::string>{
                         "[1/2] line 1: print Body pose", "    Body pose = crouch",
                         "[2/2] line 2: print Body health", "    Body health = 100"}));
    EXPECT_EQ(d.frame, 0);  // printing lets no time pass
    FakeDriver e;
    EXPECT_EQ(run("print Body colour", e).reason, "line 1: unknown value 'colour'");
    // A missing name is found by the parser, before any driver is involved, while an unknown name
    // in the script above only fails once the driver is asked.
    EXPECT_EQ(parseScript("print Body").error, "line 1: print takes PATH NAME");
}

TEST(ScriptRun, FailuresGiveOneLineWithTheScriptLine) {
    // Without a within part, the expectation after the click fails while the label still says
    // "idle", as the change needs five frames. The log case allows 0.1 seconds, one frame, but
    // "ready" comes at frame 3. The last case fails in parsing and still has to come out of the
    // run in the same one-line form.
    const std::pair<const char*, const char*> cases[] = {
        {"click Nope", "line 1: no object at Nope"},
        {"click Button\nexpect text Label \"clicked\"",
         "line 2: expected text \"clicked\" at Label, found \"idle\""},
        {"expect text Other \"x\"", "line 1: no text widget at Other"},
        {"expect log \"ready\" within 0.1", "line 1: no log line contains \"ready\""},
        {"bogus", "line 1: unknown command 'bogus'"},
    };
    for (auto& [text, reason] : cases) {
        FakeDriver d;
        auto r = run(text, d);
        EXPECT_FALSE(r.ok) << text;
        EXPECT_EQ(r.reason, reason);
    }
}

}  // namespace
