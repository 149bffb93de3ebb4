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
//   expect gone PATH [within SECONDS]  no active object at PATH (any more)
//   drag X1 Y1 X2 Y2 [SECONDS]     a finger down at point 1, moved to point 2 the next frame;
//                                  lifted after SECONDS, or held (other steps run) until `lift`
//   lift                           lifts the finger a `drag` left down
//   move X Y                       moves the finger a `drag` left down to another point
//   spawn PREFAB [at X Y Z]        network instantiation of PREFAB in the device's room, at a
//                                  map spawn marker unless placed (a test aid: the player's
//                                  own body comes from the map's spawn button)
//   frametime SECONDS              the length of every later frame (0 < SECONDS <= 1)
//   watch PATH                     prints a line when the object's walking state, swimming,
//                                  grounding, pose, vitals, oxygen (in tens) or perspective
//                                  change, and its position at most once a game second when it
//                                  moved half a unit or more; on the HUD, what it shows, then
//                                  what of it changes; on a loot zone, the items lying in it
//                                  whenever they change
//   set PATH NAME VALUE            writes a value of the object (health, hunger, thirst,
//                                  infection, armor) through the game's own setter, or its
//                                  look pitch in degrees (pitch, positive down) as the look does,
//                                  or the body's heading in degrees (yaw, 90 faces +x)
//   hit PATH AMOUNT                deals AMOUNT (0 to 255) damage to the damageable object at
//                                  PATH (a zombie, the training dummy), as a blow that does not
//                                  stun
//   call PATH COMPONENT OPERATION [ARG]
//                                  runs a component's widget-callable operation; ARG is true,
//                                  false, a number or a quoted text; a PATH of one name that
//                                  several objects share means the first of them carrying
//                                  COMPONENT
//   ad grant | ad fail             the next rewarded ad shown completes (its reward is given)
//                                  or fails (its failure is raised)
//   load SCENE                     loads a scene by name at once, as leaving a room for the
//                                  menu would
//   give PATH ITEM_ID [COUNT]      adds COUNT (default 1) new items through the local
//                                  inventory and prints how many it took
//   print PATH NAME                prints a value of the object, by the names `expect` reads
//   inventory PATH                 prints the local inventory of the player at PATH: its
//                                  slots in order, its space, the worn clothing, the hotbar
//                                  and the held item
//   equip PATH ITEM_ID             equips the first carried item of that id, as the
//                                  inventory's equip option does
//   place PATH X Z | place PATH near TARGET DISTANCE
//                                  puts a player body on the ground at (X, Z), or DISTANCE
//                                  units due north of TARGET, as the chat's teleport does
//   face PATH TARGET               turns a player body and its look toward TARGET's middle
//   remember PATH NAME             keeps the value NAME of the object for a later
//                                  `expect PATH NAME OP remembered` (the same PATH and NAME),
//                                  across scene loads; `remember text PATH` keeps the text at
//                                  PATH for `expect text PATH remembered`
//   expect PATH NAME OP VALUE [within SECONDS]
//                                  compares a value of the object: x, y, z, speed, health,
//                                  hunger, thirst, infection, armor (numbers), alive, swimming,
//                                  grounded (true/false), walking (standing, walking, running),
//                                  pose (stand, crouch), oxygen (a number), perspective
//                                  (first, third), held (an item id or nothing), items (also
//                                  on a loot zone: how many lie in it), space, animation (the
//                                  state its animator plays), broken (a breakable prop),
//                                  ragdolls (on the particle manager: how many are falling),
//                                  ammo (the held gun's rounds), aiming, reloading
//                                  (true/false), radio (off or the song playing), and of the
//                                  model in hand: needle and hand (the compass needle's and the
//                                  watch hand's turn in degrees), clock (the clock's face),
//                                  pointerx and pointery (the map pointer's place on the map);
//                                  effects (a body's status effects shown on the HUD), time,
//                                  sun and ambience (the day cycle's clock in hours, sun angle
//                                  and loop), line and commands (the chat's newest line, and
//                                  whether it runs slash commands), rows (the player list's
//                                  rows shown); on a zombie health, alive, state (its
//                                  state's name, "none" on a copy) and target (true/false),
//                                  on a zombie zone zombies (how many live);
//                                  OP is == != < <= > >= (the last four for numbers)
//
// Paths name objects from a scene root, "/"-separated; ZONE#N names the Nth zombie still
// standing in the zombie zone at ZONE (0 the first, by place). A watch on a zombie prints its
// state, health and target as they change, on a zombie zone its live zombies place by place. Texts
// are double-quoted with \" and \\.

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace zsurv {

// A value in a script or read from the game: a flag, a number or a word/text.
struct ScriptValue {
    enum class Kind { None, Bool, Number, Text };
    Kind kind = Kind::None;
    bool flag = false;
    double number = 0.0;
    std::string text;
    static ScriptValue of(bool b) { return {Kind::Bool, b, 0.0, {}}; }
    static ScriptValue of(double n) { return {Kind::Number, false, n, {}}; }
    static ScriptValue of(std::string t) { return {Kind::Text, false, 0.0, std::move(t)}; }
    std::string show() const;  // as a script would write it
};

// A value read from the game, or why it could not be read.
struct ValueRead {
    std::string error;
    ScriptValue value;
};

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
        ExpectLog,
        ExpectGone,
        Drag,
        Lift,
        Spawn,
        FrameTime,
        Watch,
        Set,
        Call,
        NextAd,
        ExpectValue,
        Give,
        Load,
        Move,
        Inventory,
        Hit,
        Equip,
        Remember,
        Print,
        Place,
        Face
    };
    Kind kind;
    int line = 0;
    std::string source;  // the line as written, for progress output
    std::string path;
    std::string text;
    float x = 0.0f, y = 0.0f, z = 0.0f;  // a touch, a drag's start, a spawn position
    float x2 = 0.0f, y2 = 0.0f;          // a drag's end
    bool placed = false;                 // spawn: `at` given; drag: SECONDS given
    float seconds = 0.0f;  // wait, touch hold, drag hold, frame time or expectation timeout
    int frames = 0;
    int count = 1;            // give: how many; hit: the damage
    std::string name;         // a value's name, or call: the component type
    std::string operation;    // call: the operation; expect: the comparison
    ScriptValue value;        // set, call and expect; ad: true to grant
    bool remembered = false;  // expect: compares with what `remember` kept; remember: a text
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
    virtual std::string touchMove(float x, float y) = 0;
    virtual std::string touchUp() = 0;
    // A network instantiation; `at` null: at a spawn marker of the map.
    virtual std::string spawn(const std::string& prefab, const float* at) = 0;
    virtual void setFrameTime(float seconds) = 0;
    virtual std::string watch(const std::string& path) = 0;
    virtual ValueRead valueOf(const std::string& path, const std::string& name) = 0;
    virtual std::string set(const std::string& path, const std::string& name,
                            const ScriptValue& value) = 0;
    virtual std::string call(const std::string& path, const std::string& component,
                             const std::string& operation, const ScriptValue& arg) = 0;
    // How the next rewarded ad shown ends: granted (its reward) or failed.
    virtual std::string nextRewardedAd(bool grant) = 0;
    // Replaces the running scene with the named one.
    virtual std::string load(const std::string& scene) = 0;
    // Adds COUNT new items of the definition through the local inventory; the player at PATH
    // must exist. An inventory that fills up is no failure (it shows its notice).
    virtual std::string give(const std::string& path, const std::string& itemId, int count) = 0;
    // Prints the local inventory as the player at PATH holds it.
    virtual std::string inventory(const std::string& path) = 0;
    // Deals damage to the damageable object at PATH.
    virtual std::string hit(const std::string& path, int amount) = 0;
    // Equips the first item of that id the local inventory holds; the player at PATH must
    // exist.
    virtual std::string equip(const std::string& path, const std::string& itemId) = 0;
    // Puts the player body at PATH on the ground at (x, z), or `distance` units due north of
    // the object at `target`.
    virtual std::string place(const std::string& path, float x, float z) = 0;
    virtual std::string placeNear(const std::string& path, const std::string& target,
                                  float distance) = 0;
    // Turns the player body at PATH and its look toward the object at `target`.
    virtual std::string face(const std::string& path, const std::string& target) = 0;
    virtual void setFocus(bool focused) = 0;
    // The widget's shown text, or nullopt when there is no such text widget.
    virtual std::optional<std::string> textOf(const std::string& path) = 0;
    virtual bool logContains(const std::string& text) = 0;
    // Whether an active object stands at the path.
    virtual bool exists(const std::string& path) = 0;
    // One frame of the game.
    virtual void stepFrame() = 0;
    virtual float frameTime() const = 0;
};

struct ScriptResult {
    bool ok = true;
    std::string reason;  // one line when it failed
};

// Whether `found OP expected` holds; `why` is set when the two cannot be compared so.
bool compareValues(const ScriptValue& found, const std::string& op, const ScriptValue& expected,
                   std::string& why);

// Runs every step in order; `progress` receives one line per step. A finger still down at
// the end is lifted.
ScriptResult runScript(const ParsedScript& script, ScriptDriver& driver,
                       const std::function<void(const std::string&)>& progress);

}  // namespace zsurv
