/*
 * Turns script text into steps and plays them against a driver. parseScript cuts each line into
 * tokens and has parseLine check them and fill one step, so a bad line is reported before anything
 * is played. runScript then takes the steps in order, and runStep carries each out through the
 * ScriptDriver, which supplies the frames, the touches and the values. A RunState passes the held
 * finger, the remembered values and the printed line along. Expectations poll frame by frame until
 * they hold or their time is up.
 */
#include "apps/zsurv/script.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <sstream>

namespace zsurv {

namespace {

// Splits a line into words and quoted texts; a quoted word is marked so "10" stays a text.
struct Token {
    std::string value;
    bool quoted = false;
};

// Appends the tokens of one line to `out`. On failure `why` is set and `out` may already hold the
// tokens before the bad one.
bool tokenize(const std::string& line, std::vector<Token>& out, std::string& why) {
    size_t i = 0;
    while (i < line.size()) {
        char c = line[i];
        if (c == ' ' || c == '\t' || c == '\r') {
            ++i;
            continue;
        }
        // A # opens a comment only where a token would start: `a#b` is one word, and a # inside
        // quotes is plain text.
        if (c == '#') break;
        Token t;
        if (c == '"') {
            t.quoted = true;
            ++i;
            bool closed = false;
            // The closing quote ends the token even with no space after it, so `"a"b` gives a
            // quoted a and a bare b.
            while (i < line.size()) {
                char d = line[i++];
                // A backslash takes the next character as it is: \" gives a quote and \n gives the
                // letter n. A backslash that ends the line is kept, and the text then counts as
                // unterminated.
                if (d == '\\' && i < line.size()) {
                    t.value += line[i++];
                } else if (d == '"') {
                    closed = true;
                    break;
                } else {
                    t.value += d;
                }
            }
            if (!closed) {
                why = "unterminated text";
                return false;
            }
        } else {
            while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') {
                t.value += line[i++];
            }
        }
        // An empty quoted text is pushed too, so `""` can be typed or expected.
        out.push_back(std::move(t));
    }
    return true;
}

// True only when the whole bare word is one finite number: `10s` and a quoted "10" are refused.
// `out` may have been overwritten even when the result is false.
bool number(const Token& t, float& out) {
    if (t.quoted || t.value.empty()) return false;
    std::istringstream in(t.value);
    // Keeps the dot as decimal point whatever the global locale is.
    in.imbue(std::locale::classic());
    in >> out;
    return in && in.peek() == EOF && std::isfinite(out);
}

// Reads an optional "within SECONDS" tail starting at tokens[at].
bool within(const std::vector<Token>& t, size_t at, float& seconds, std::string& why) {
    // No tail leaves 0 seconds, which makes the expectation a single check. Otherwise exactly two
    // tokens must follow: with `at` 5, `expect /P health >= 50 within 2` has 7.
    seconds = 0.0f;
    if (t.size() == at) return true;
    if (t.size() == at + 2 && !t[at].quoted && t[at].value == "within" &&
        number(t[at + 1], seconds) && seconds >= 0.0f) {
        return true;
    }
    why = "expected nothing or 'within SECONDS' after the text";
    return false;
}

// A quoted "==" is a text, so it does not turn an expect line into a comparison.
bool isOp(const Token& t) {
    static const char* const ops[] = {"==", "!=", "<", "<=", ">", ">="};
    if (t.quoted) return false;
    for (const char* op : ops)
        if (t.value == op) return true;
    return false;
}

// A literal: a quoted text, true/false, a number or a bare word.
ScriptValue literal(const Token& t) {
    // Quotes are looked at first, so "true" and "10" stay texts.
    if (t.quoted) return ScriptValue::of(t.value);
    if (t.value == "true") return ScriptValue::of(true);
    if (t.value == "false") return ScriptValue::of(false);
    float n = 0.0f;
    // The number has passed through a float, so 0.1 here equals a game float of 0.1 widened to
    // double, not the double 0.1. The exact comparisons in compareValues depend on this.
    if (number(t, n)) return ScriptValue::of(static_cast<double>(n));
    return ScriptValue::of(t.value);
}

// Needs at least one token. Returns an empty string when `s` is complete, else the reason without
// the line number, which parseScript adds. A refused step may be half filled and must be dropped.
std::string parseLine(const std::vector<Token>& t, ScriptStep& s) {
    using K = ScriptStep::Kind;
    const std::string& cmd = t[0].value;
    // Shared by the commands whose only argument is a path.
    auto pathArg = [&](K kind) -> std::string {
        if (t.size() != 2 || t[1].quoted) return cmd + " takes one object path";
        s.kind = kind;
        s.path = t[1].value;
        return {};
    };
    if (cmd == "click") return pathArg(K::Click);
    if (cmd == "press") return pathArg(K::Press);
    if (cmd == "release") return pathArg(K::Release);
    if (cmd == "type") {
        if (t.size() != 3 || t[1].quoted || !t[2].quoted)
            return "type takes a path and a quoted text";
        s.kind = K::Type;
        s.path = t[1].value;
        s.text = t[2].value;
        return {};
    }
    if (cmd == "touch") {
        s.kind = K::Touch;
        // The hold when none is given; a fourth token overwrites it. At 1/60 s a frame, 0.1 s is 6
        // frames.
        s.seconds = 0.1f;
        if ((t.size() != 3 && t.size() != 4) || !number(t[1], s.x) || !number(t[2], s.y) ||
            (t.size() == 4 && (!number(t[3], s.seconds) || s.seconds < 0.0f))) {
            return "touch takes X Y and an optional hold in seconds";
        }
        return {};
    }
    if (cmd == "wait") {
        float n = 0.0f;
        if (t.size() == 2 && number(t[1], n) && n >= 0.0f) {
            s.kind = K::WaitSeconds;
            s.seconds = n;
            return {};
        }
        // Only whole counts are taken. The bound of 1e7 keeps the cast within int and stays in the
        // range where a float holds each whole number exactly.
        if (t.size() == 3 && number(t[1], n) && n >= 0.0f && n == std::floor(n) && n < 1e7f &&
            (t[2].value == "frames" || t[2].value == "frame")) {
            s.kind = K::WaitFrames;
            s.frames = static_cast<int>(n);
            return {};
        }
        return "wait takes SECONDS or N frames";
    }
    if (cmd == "focus" || cmd == "unfocus") {
        if (t.size() != 1) return cmd + " takes nothing";
        s.kind = cmd == "focus" ? K::Focus : K::Unfocus;
        return {};
    }
    if (cmd == "drag") {
        s.kind = K::Drag;
        if ((t.size() != 5 && t.size() != 6) || !number(t[1], s.x) || !number(t[2], s.y) ||
            !number(t[3], s.x2) || !number(t[4], s.y2) ||
            (t.size() == 6 && (!number(t[5], s.seconds) || s.seconds < 0.0f))) {
            return "drag takes X1 Y1 X2 Y2 and an optional hold in seconds";
        }
        // For a drag, `placed` means a hold was given: runStep then lifts the finger after it.
        // Without one the finger stays down for later move and lift steps.
        s.placed = t.size() == 6;
        return {};
    }
    if (cmd == "lift") {
        if (t.size() != 1) return "lift takes nothing";
        s.kind = K::Lift;
        return {};
    }
    if (cmd == "move") {
        s.kind = K::Move;
        if (t.size() != 3 || !number(t[1], s.x) || !number(t[2], s.y)) return "move takes X Y";
        return {};
    }
    if (cmd == "inventory") return pathArg(K::Inventory);
    if (cmd == "print") {
        if (t.size() != 3 || t[1].quoted || t[2].quoted) return "print takes PATH NAME";
        s.kind = K::Print;
        s.path = t[1].value;
        s.name = t[2].value;
        return {};
    }
    if (cmd == "spawn") {
        s.kind = K::Spawn;
        if (t.size() == 2 && !t[1].quoted) {
            s.path = t[1].value;
            return {};
        }
        if (t.size() == 6 && !t[1].quoted && t[2].value == "at" && !t[2].quoted &&
            number(t[3], s.x) && number(t[4], s.y) && number(t[5], s.z)) {
            s.path = t[1].value;
            // Tells a given position from none, since 0 0 0 is a position too.
            s.placed = true;
            return {};
        }
        return "spawn takes a prefab name and an optional 'at X Y Z'";
    }
    if (cmd == "frametime") {
        // framesFor divides by this length, so zero must not get through.
        if (t.size() != 2 || !number(t[1], s.seconds) || !(s.seconds > 0.0f) || s.seconds > 1.0f)
            return "frametime takes SECONDS above 0 and at most 1";
        s.kind = K::FrameTime;
        return {};
    }
    if (cmd == "watch") return pathArg(K::Watch);
    if (cmd == "remember") {
        if (t.size() != 3 || t[1].quoted || t[2].quoted)
            return "remember takes PATH NAME or text PATH";
        s.kind = K::Remember;
        // The word text in place of the path selects the widget form: `remember text /Title` keeps
        // a text, `remember /P health` a value. An object whose path is just `text` cannot be
        // remembered by value.
        if (t[1].value == "text") {
            s.path = t[2].value;
            s.remembered = true;  // the text at PATH
        } else {
            s.path = t[1].value;
            s.name = t[2].value;
        }
        return {};
    }
    if (cmd == "load") {
        if (t.size() != 2 || t[1].quoted) return "load takes a scene name";
        s.kind = K::Load;
        s.path = t[1].value;
        return {};
    }
    if (cmd == "set") {
        if (t.size() != 4 || t[1].quoted || t[2].quoted) return "set takes PATH NAME VALUE";
        s.kind = K::Set;
        s.path = t[1].value;
        s.name = t[2].value;
        s.value = literal(t[3]);
        return {};
    }
    if (cmd == "call") {
        if ((t.size() != 4 && t.size() != 5) || t[1].quoted || t[2].quoted || t[3].quoted)
            return "call takes PATH COMPONENT OPERATION and an optional argument";
        s.kind = K::Call;
        s.path = t[1].value;
        s.name = t[2].value;
        s.operation = t[3].value;
        if (t.size() == 5) s.value = literal(t[4]);
        return {};
    }
    if (cmd == "equip") {
        if (t.size() != 3 || t[1].quoted || t[2].quoted) return "equip takes PATH ITEM_ID";
        s.kind = K::Equip;
        s.path = t[1].value;
        s.name = t[2].value;
        return {};
    }
    if (cmd == "place") {
        s.kind = K::Place;
        if (t.size() == 4 && !t[1].quoted && number(t[2], s.x) && number(t[3], s.z)) {
            s.path = t[1].value;
            return {};
        }
        // This form reuses fields: x holds the distance and name the target, and `placed` tells
        // runStep which form it has.
        if (t.size() == 5 && !t[1].quoted && !t[2].quoted && t[2].value == "near" && !t[3].quoted &&
            number(t[4], s.x) && s.x >= 0.0f && s.x <= 1000.0f) {
            s.path = t[1].value;
            s.name = t[3].value;
            s.placed = true;
            return {};
        }
        return "place takes PATH X Z or PATH near TARGET DISTANCE (0 to 1000)";
    }
    if (cmd == "face") {
        if (t.size() != 3 || t[1].quoted || t[2].quoted) return "face takes PATH TARGET";
        s.kind = K::Face;
        s.path = t[1].value;
        s.name = t[2].value;
        return {};
    }
    if (cmd == "give") {
        if ((t.size() != 3 && t.size() != 4) || t[1].quoted)
            return "give takes PATH ITEM_ID and an optional COUNT";
        s.kind = K::Give;
        s.path = t[1].value;
        s.name = t[2].value;
        float count = 1.0f;
        // The range is tested before the cast, so the cast cannot overflow. Comparing the number
        // with its truncated self refuses fractions: 2.5 becomes 2 and differs.
        if (t.size() == 4 && (!number(t[3], count) || count < 1.0f || count > 1000.0f ||
                              count != static_cast<float>(static_cast<int>(count))))
            return "give takes a COUNT from 1 to 1000";
        s.count = static_cast<int>(count);
        return {};
    }
    if (cmd == "hit") {
        float amount = 0.0f;
        if (t.size() != 3 || t[1].quoted || !number(t[2], amount) || amount < 0.0f ||
            amount > 255.0f || amount != static_cast<float>(static_cast<int>(amount)))
            return "hit takes PATH and an AMOUNT from 0 to 255";
        s.kind = K::Hit;
        s.path = t[1].value;
        // The amount travels in `count`, the step's whole-number field.
        s.count = static_cast<int>(amount);
        return {};
    }
    if (cmd == "ad") {
        if (t.size() != 2 || t[1].quoted || (t[1].value != "grant" && t[1].value != "fail"))
            return "ad takes grant or fail";
        s.kind = K::NextAd;
        s.value = ScriptValue::of(t[1].value == "grant");
        return {};
    }
    // The forms are told apart by shape, the comparison first. `expect text /Title "Hi"` passes it
    // by because its fourth token is no operator; `expect log "x"` because its third is quoted.
    if (cmd == "expect") {
        std::string why;
        if (t.size() >= 5 && !t[1].quoted && !t[2].quoted && isOp(t[3])) {
            s.kind = K::ExpectValue;
            s.path = t[1].value;
            s.name = t[2].value;
            s.operation = t[3].value;
            s.value = literal(t[4]);
            // Only the bare word asks for the kept value; a quoted "remembered" is compared as a
            // text. literal has also stored the word in `value`, which runStep replaces.
            s.remembered = !t[4].quoted && t[4].value == "remembered";
            return within(t, 5, s.seconds, why) ? std::string() : why;
        }
        if (t.size() >= 4 && t[1].value == "text" && !t[2].quoted &&
            (t[3].quoted || t[3].value == "remembered")) {
            s.kind = K::ExpectText;
            s.path = t[2].value;
            s.text = t[3].value;
            // The fourth token is either quoted or the bare word remembered, so not quoted is
            // enough to tell.
            s.remembered = !t[3].quoted;
            return within(t, 4, s.seconds, why) ? std::string() : why;
        }
        if (t.size() >= 3 && !t[1].quoted && t[1].value == "gone" && !t[2].quoted) {
            s.kind = K::ExpectGone;
            s.path = t[2].value;
            return within(t, 3, s.seconds, why) ? std::string() : why;
        }
        if (t.size() >= 3 && t[1].value == "log" && t[2].quoted) {
            s.kind = K::ExpectLog;
            s.text = t[2].value;
            return within(t, 3, s.seconds, why) ? std::string() : why;
        }
        return "expect takes 'text PATH \"text\"', 'log \"text\"', 'gone PATH' or 'PATH NAME OP "
               "VALUE'";
    }
    return "unknown command '" + cmd + "'";
}

std::string describe(const ScriptStep& s) {
    return s.source;
}

}  // namespace

// Used in messages and also by compareValues to test equality, so a text is returned as it is,
// without quotes.
std::string ScriptValue::show() const {
    switch (kind) {
        case Kind::None:
            return "nothing";
        case Kind::Bool:
            return flag ? "true" : "false";
        case Kind::Number: {
            std::ostringstream out;
            out.imbue(std::locale::classic());
            // The stream's default of six significant digits applies, so 1234567 shows as
            // 1.23457e+06. Two numbers are compared by value, not through this text.
            out << number;
            return out.str();
        }
        case Kind::Text:
            return text;
    }
    return {};
}

// False has two meanings: with `why` empty the comparison does not hold, with `why` set it cannot
// be made. ExpectValue keeps polling on the first and gives up on the second.
bool compareValues(const ScriptValue& found, const std::string& op, const ScriptValue& expected,
                   std::string& why) {
    using VK = ScriptValue::Kind;
    why.clear();
    if (found.kind == VK::Number && expected.kind == VK::Number) {
        double a = found.number, b = expected.number;
        if (op == "==") return a == b;
        if (op == "!=") return a != b;
        if (op == "<") return a < b;
        if (op == "<=") return a <= b;
        if (op == ">") return a > b;
        if (op == ">=") return a >= b;
    } else if (op == "==" || op == "!=") {
        // Different kinds are unequal, whatever they show: the number 1 and the text "1" fail ==
        // and pass !=.
        bool same = found.kind == expected.kind && found.show() == expected.show();
        return op == "==" ? same : !same;
    } else {
        why = op + " compares numbers, not " + found.show() + " and " + expected.show();
        return false;
    }
    // Reached with two numbers and an operator outside the six above.
    why = "unknown comparison " + op;
    return false;
}

// All or nothing: the first bad line sets the error and clears the steps already parsed.
ParsedScript parseScript(const std::string& text) {
    ParsedScript out;
    std::istringstream in(text);
    std::string line;
    // Blank and comment lines count too, so the number matches what an editor shows.
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        std::vector<Token> tokens;
        std::string why;
        if (!tokenize(line, tokens, why)) {
            out.error = "line " + std::to_string(number) + ": " + why;
            out.steps.clear();
            return out;
        }
        if (tokens.empty()) continue;
        // Value-initialised, so the fields a command does not use hold their defaults and nothing
        // from the line before.
        ScriptStep step{};
        step.line = number;
        // The line has at least one token, so both searches find something. `  click /A` with
        // trailing blanks or a carriage return is kept as `click /A`; a trailing comment stays in.
        auto first = line.find_first_not_of(" \t");
        auto last = line.find_last_not_of(" \t\r");
        step.source = line.substr(first, last - first + 1);
        why = parseLine(tokens, step);
        if (!why.empty()) {
            out.error = "line " + std::to_string(number) + ": " + why;
            out.steps.clear();
            return out;
        }
        out.steps.push_back(std::move(step));
    }
    return out;
}

namespace {

int framesFor(float seconds, float frameTime) {
    if (frameTime <= 0.0f) return 0;
    // Rounds up, so a started frame counts whole: 0.01 s at 1/60 s is 0.6 and gives 1. The small
    // subtraction absorbs float error, so a quotient of 30.00001 gives 30 and not 31. Zero seconds
    // give 0 frames.
    return static_cast<int>(std::ceil(seconds / frameTime - 1e-4f));
}

// Polls `met` each frame for up to `seconds`; true once it holds.
template <class F>
bool eventually(ScriptDriver& d, float seconds, F&& met) {
    // Checked before any frame passes, so a condition that already holds costs no game time and 0
    // seconds means one look. `within 0.05` at 1/60 s allows 3 frames and so up to 4 checks.
    if (met()) return true;
    int frames = framesFor(seconds, d.frameTime());
    for (int i = 0; i < frames; ++i) {
        d.stepFrame();
        if (met()) return true;
    }
    return false;
}

void holdFor(ScriptDriver& d, float seconds) {
    // At least one frame, so the game runs once between finger down and finger up even with a hold
    // of 0.
    int frames = std::max(1, framesFor(seconds, d.frameTime()));
    for (int i = 0; i < frames; ++i)
        d.stepFrame();
}

// What a run carries from step to step: a finger left down, the values remembered.
struct RunState {
    // Set by a drag and cleared when its finger is lifted. A touch lifts its own finger within the
    // step and leaves this alone.
    bool fingerDown = false;
    // Widget texts are kept here as well, under "text PATH".
    std::map<std::string, ScriptValue> remembered;  // by "PATH NAME"
    std::string printed;                            // a value shown under the step's line
};

// Returns an empty string on success, else the reason. Cases that `break` go on to the shared end,
// which reports `why` or steps one frame; cases that `return` skip that frame, so printing,
// remembering, waiting and expecting add no game time of their own.
std::string runStep(const ScriptStep& s, ScriptDriver& d, RunState& state) {
    using K = ScriptStep::Kind;
    std::string why;
    bool& fingerDown = state.fingerDown;
    switch (s.kind) {
        case K::Print: {
            ValueRead read = d.valueOf(s.path, s.name);
            if (!read.error.empty()) return read.error;
            state.printed = s.path + " " + s.name + " = " + read.value.show();
            return {};
        }
        case K::Drag: {
            if (fingerDown) return "a finger is already down (lift it first)";
            why = d.touchDown(s.x, s.y);
            if (!why.empty()) break;
            // Set once touchDown has worked, so that if the move below fails runScript still knows
            // there is a finger to lift.
            fingerDown = true;
            // Lets the game see the finger at the start point before it jumps to the end point.
            d.stepFrame();
            why = d.touchMove(s.x2, s.y2);
            if (!why.empty() || !s.placed) break;
            holdFor(d, s.seconds);
            // Cleared before the lift, so a touchUp that fails is not repeated by runScript.
            fingerDown = false;
            why = d.touchUp();
            break;
        }
        case K::Lift:
            if (!fingerDown) return "no finger is down";
            fingerDown = false;
            why = d.touchUp();
            break;
        case K::Move:
            if (!fingerDown) return "no finger is down";
            why = d.touchMove(s.x, s.y);
            break;
        case K::Inventory:
            why = d.inventory(s.path);
            break;
        case K::Equip:
            why = d.equip(s.path, s.name);
            break;
        case K::Place:
            why = s.placed ? d.placeNear(s.path, s.name, s.x) : d.place(s.path, s.x, s.z);
            break;
        case K::Face:
            why = d.face(s.path, s.name);
            break;
        case K::Spawn:
            // A null pointer tells the driver that the script gave no position.
            why = d.spawn(s.path, s.placed ? &s.x : nullptr);
            break;
        case K::FrameTime:
            // No frame passes here; the steps that follow turn their seconds into frames with the
            // new length.
            d.setFrameTime(s.seconds);
            return {};
        case K::Watch:
            why = d.watch(s.path);
            break;
        case K::Load:
            why = d.load(s.path);
            break;
        case K::Set:
            why = d.set(s.path, s.name, s.value);
            break;
        case K::Give:
            why = d.give(s.path, s.name, s.count);
            break;
        case K::Hit:
            why = d.hit(s.path, s.count);
            break;
        case K::Call:
            why = d.call(s.path, s.name, s.operation, s.value);
            break;
        case K::NextAd:
            why = d.nextRewardedAd(s.value.flag);
            // Returns without a frame, as this only settles how a later ad will end.
            if (why.empty()) return {};
            break;
        case K::Remember: {
            if (s.remembered) {
                std::optional<std::string> text = d.textOf(s.path);
                if (!text) return "no text widget at " + s.path;
                state.remembered["text " + s.path] = ScriptValue::of(*text);
                return {};
            }
            ValueRead now = d.valueOf(s.path, s.name);
            if (!now.error.empty()) return now.error;
            state.remembered[s.path + " " + s.name] = now.value;
            return {};
        }
        case K::ExpectValue: {
            ScriptValue expected = s.value;
            if (s.remembered) {
                // The key is this step's own path and name, so a value can be checked only against
                // what was remembered for the same path and name.
                auto kept = state.remembered.find(s.path + " " + s.name);
                if (kept == state.remembered.end())
                    return "no " + s.name + " of " + s.path + " was remembered";
                expected = kept->second;
            }
            ValueRead last;
            std::string cannot;
            bool ok = eventually(d, s.seconds, [&] {
                last = d.valueOf(s.path, s.name);
                // Returning true ends the polling, here and when the comparison cannot be made.
                // `ok` is therefore also true on errors, which is why both reasons are tested
                // before it below.
                if (!last.error.empty()) return true;  // no such value: fail at once
                return compareValues(last.value, s.operation, expected, cannot) || !cannot.empty();
            });
            if (!last.error.empty()) return last.error;
            if (!cannot.empty()) return cannot;
            if (ok) return {};
            // `last` is from the final poll, so the message shows what the value was when time ran
            // out.
            return "expected " + s.path + " " + s.name + " " + s.operation + " " + expected.show() +
                   (s.remembered ? " (remembered)" : "") + ", found " + last.value.show();
        }
        case K::Click:
            why = d.click(s.path);
            break;
        case K::Type:
            why = d.type(s.path, s.text);
            break;
        case K::Press:
            why = d.press(s.path);
            break;
        case K::Release:
            why = d.release(s.path);
            break;
        case K::Touch: {
            if (fingerDown) return "a finger is already down (lift it first)";
            why = d.touchDown(s.x, s.y);
            if (!why.empty()) break;
            // Even `touch X Y 0` holds for one frame, so the press and the lift do not fall
            // together.
            int frames = std::max(1, framesFor(s.seconds, d.frameTime()));
            for (int i = 0; i < frames; ++i)
                d.stepFrame();
            why = d.touchUp();
            break;
        }
        case K::WaitSeconds: {
            // `wait 0.5` at 1/60 s steps 30 frames and `wait 0` none.
            int frames = framesFor(s.seconds, d.frameTime());
            for (int i = 0; i < frames; ++i)
                d.stepFrame();
            return {};
        }
        case K::WaitFrames:
            for (int i = 0; i < s.frames; ++i)
                d.stepFrame();
            return {};
        case K::Focus:
            d.setFocus(true);
            // setFocus reports nothing, so `why` stays empty and the shared end steps one frame.
            break;
        case K::Unfocus:
            d.setFocus(false);
            break;
        case K::ExpectText: {
            std::string expected = s.text;
            if (s.remembered) {
                auto kept = state.remembered.find("text " + s.path);
                if (kept == state.remembered.end())
                    return "no text of " + s.path + " was remembered";
                expected = kept->second.text;
            }
            std::optional<std::string> last;
            // A missing widget does not end the polling, unlike a missing value in ExpectValue: it
            // may still appear within the time.
            bool ok = eventually(d, s.seconds, [&] {
                last = d.textOf(s.path);
                return last && *last == expected;
            });
            if (ok) return {};
            // Empty when the widget was absent at the last poll, even if an earlier poll found it
            // with another text.
            if (!last) return "no text widget at " + s.path;
            return "expected text \"" + expected + "\" at " + s.path + ", found \"" + *last + "\"";
        }
        case K::ExpectGone:
            // An object that does not exist at the start passes at once, without a frame.
            if (eventually(d, s.seconds, [&] { return !d.exists(s.path); })) return {};
            return s.path + " is still there";
        case K::ExpectLog:
            if (eventually(d, s.seconds, [&] { return d.logContains(s.text); })) return {};
            return "no log line contains \"" + s.text + "\"";
    }
    if (!why.empty()) return why;
    // Let the game react to what was done before the next step.
    d.stepFrame();
    return {};
}

}  // namespace

// Plays the steps until one fails, whose line and reason go into the result. A script that did not
// parse is refused before the driver is touched, and one without steps succeeds. `progress` may be
// empty.
ScriptResult runScript(const ParsedScript& script, ScriptDriver& driver,
                       const std::function<void(const std::string&)>& progress) {
    if (!script.ok()) return {false, script.error};
    size_t n = script.steps.size();
    RunState state;
    bool& fingerDown = state.fingerDown;
    for (size_t i = 0; i < n; ++i) {
        const ScriptStep& s = script.steps[i];
        // Announced before the step runs, so the last line shown names the step that is still at
        // work.
        if (progress) {
            progress("[" + std::to_string(i + 1) + "/" + std::to_string(n) + "] line " +
                     std::to_string(s.line) + ": " + describe(s));
        }
        // Otherwise a step that prints nothing would show the previous step's value again.
        state.printed.clear();
        std::string why = runStep(s, driver, state);
        if (!state.printed.empty() && progress) progress("    " + state.printed);
        if (!why.empty()) {
            // Leaves no finger down behind a failed run. What touchUp returns is ignored, so the
            // reason reported stays that of the step.
            if (fingerDown) driver.touchUp();
            return {false, "line " + std::to_string(s.line) + ": " + why};
        }
    }
    // A drag without a hold may end the script with its finger down. It is lifted here with no
    // frame after it; the caller's next frame is the first to follow the lift.
    if (fingerDown) driver.touchUp();
    return {};
}

}  // namespace zsurv
