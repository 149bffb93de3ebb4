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
)");
    ASSERT_TRUE(s.ok()) << s.error;
    ASSERT_EQ(s.steps.size(), 12u);
    EXPECT_EQ(s.steps[0].kind, K::Click);
    EXPECT_EQ(s.steps[0].path, "Canvas/Menu/Play");
    EXPECT_EQ(s.steps[0].line, 2);
    EXPECT_EQ(s.steps[1].text, "Ann \"A\" Lee");
    EXPECT_EQ(s.steps[4].kind, K::Touch);
    EXPECT_FLOAT_EQ(s.steps[4].y, 200.5f);
    EXPECT_FLOAT_EQ(s.steps[4].seconds, 0.1f);
    EXPECT_FLOAT_EQ(s.steps[5].seconds, 0.5f);
    EXPECT_EQ(s.steps[7].frames, 10);
    EXPECT_EQ(s.steps[8].kind, K::Unfocus);
    EXPECT_EQ(s.steps[10].kind, K::ExpectText);
    EXPECT_FLOAT_EQ(s.steps[10].seconds, 2.0f);
    EXPECT_EQ(s.steps[11].kind, K::ExpectLog);
}

TEST(ScriptParse, MalformedLinesNameTheLine) {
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
        {"expect colour A", "line 1: expect takes 'text PATH \"text\"' or 'log \"text\"'"},
    };
    for (auto& [text, error] : cases) {
        auto s = parseScript(text);
        EXPECT_EQ(s.error, error) << text;
        EXPECT_TRUE(s.steps.empty());
    }
}

// A pretend game: one label whose text changes a few frames after a click.
struct FakeDriver : zsurv::ScriptDriver {
    int frame = 0;
    int clickedAt = -1;
    std::map<std::string, std::string> texts{{"Label", "idle"}};
    std::vector<std::string> calls;
    std::string click(const std::string& p) override {
        if (p != "Button") return "no object at " + p;
        clickedAt = frame;
        return {};
    }
    std::string type(const std::string& p, const std::string& t) override {
        texts[p] = t;
        return {};
    }
    std::string press(const std::string& p) override { return calls.push_back("press " + p), ""; }
    std::string release(const std::string& p) override {
        return calls.push_back("release " + p), "";
    }
    std::string touchDown(float, float) override { return calls.push_back("down"), ""; }
    std::string touchUp() override { return calls.push_back("up at " + std::to_string(frame)), ""; }
    void setFocus(bool f) override { calls.push_back(f ? "focus" : "unfocus"); }
    std::optional<std::string> textOf(const std::string& p) override {
        auto it = texts.find(p);
        if (it == texts.end()) return std::nullopt;
        return it->second;
    }
    bool logContains(const std::string& t) override { return t == "ready" && frame >= 3; }
    void stepFrame() override {
        ++frame;
        if (clickedAt >= 0 && frame == clickedAt + 5) texts["Label"] = "clicked";
    }
    float frameTime() const override { return 0.1f; }
};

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
    EXPECT_EQ(d.calls, (std::vector<std::string>{"down", "up at 8", "unfocus"}));
}

TEST(ScriptRun, FailuresGiveOneLineWithTheScriptLine) {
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
