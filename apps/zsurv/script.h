#pragma once
// The runner's input-script language: one command per line, `#` starts a comment.
//
//   click PATH                     click a widget (object path from a scene root)
//   type PATH "text"               type into an input field (replaces its text, ends the edit)
//   press PATH / release PATH      hold and let go of an on-screen control
//   touch X Y [SECONDS]            a finger down at a screen point, up after SECONDS (default 0.1)
//   wait SECONDS | wait N frames   let the game run
//   focus / unfocus                gain or lose application focus
//   expect text PATH "text" [within SECONDS]
//   expect log "text" [within SECONDS]
//
// Paths name objects from a scene root, "/"-separated. Texts are double-quoted with \" and \\.

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace zsurv {

struct ScriptStep {
    enum class Kind {
        Click,
        Type,
        Press,
        Release,
        Touch,
        WaitSeconds,
        WaitFrames,
        Focus,
        Unfocus,
        ExpectText,
        ExpectLog
    };
    Kind kind;
    int line = 0;
    std::string source;  // the line as written, for progress output
    std::string path;
    std::string text;
    float x = 0.0f, y = 0.0f;
    float seconds = 0.0f;  // wait, touch hold, or expectation timeout
    int frames = 0;
};

struct ParsedScript {
    std::vector<ScriptStep> steps;
    std::string error;  // "line N: why" when the script is malformed
    bool ok() const { return error.empty(); }
};

ParsedScript parseScript(const std::string& text);

// What the runner needs from the game: the app implements it on the ui layer, tests fake it.
class ScriptDriver {
  public:
    virtual ~ScriptDriver() = default;
    // Each returns an empty string on success, else why it failed.
    virtual std::string click(const std::string& path) = 0;
    virtual std::string type(const std::string& path, const std::string& text) = 0;
    virtual std::string press(const std::string& path) = 0;
    virtual std::string release(const std::string& path) = 0;
    virtual std::string touchDown(float x, float y) = 0;
    virtual std::string touchUp() = 0;
    virtual void setFocus(bool focused) = 0;
    // The widget's shown text, or nullopt when there is no such text widget.
    virtual std::optional<std::string> textOf(const std::string& path) = 0;
    virtual bool logContains(const std::string& text) = 0;
    // One frame of the game.
    virtual void stepFrame() = 0;
    virtual float frameTime() const = 0;
};

struct ScriptResult {
    bool ok = true;
    std::string reason;  // one line when it failed
};

// Runs every step in order; `progress` receives one line per step.
ScriptResult runScript(const ParsedScript& script, ScriptDriver& driver,
                       const std::function<void(const std::string&)>& progress);

}  // namespace zsurv
