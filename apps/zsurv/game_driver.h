#pragma once
// Plays input scripts against a running device through the interface layer, as a player
// would: clicks, typing and held controls go through the widgets' own event routes.

#include <functional>
#include <vector>

#include "apps/zsurv/game_values.h"
#include "apps/zsurv/script.h"
#include "platform/core/device.h"
#include "platform/core/ref.h"

namespace zsurv {

// What a run logged from its start to its end: every error and exception, also those the
// log's bounded list of recent entries has let go.
struct RunTally {
    size_t errors = 0;
    size_t exceptions = 0;
    // Why the run fails ("2 errors and 1 exception were logged"); empty when it passes.
    std::string failure() const;
};
RunTally tallyRun(const plat::Log& log);

class GameDriver : public ScriptDriver {
  public:
    GameDriver(plat::Device& device, float frameTime) : device_(device), frameTime_(frameTime) {}

    std::string click(const std::string& path) override;
    std::string type(const std::string& path, const std::string& text) override;
    std::string press(const std::string& path) override;
    std::string release(const std::string& path) override;
    std::string touchDown(float x, float y) override;
    std::string touchMove(float x, float y) override;
    std::string touchUp() override;
    std::string spawn(const std::string& prefab, const float* at) override;
    void setFrameTime(float seconds) override { frameTime_ = seconds; }
    std::string watch(const std::string& path) override;
    ValueRead valueOf(const std::string& path, const std::string& name) override;
    std::string set(const std::string& path, const std::string& name,
                    const ScriptValue& value) override;
    std::string call(const std::string& path, const std::string& component,
                     const std::string& operation, const ScriptValue& arg) override;
    std::string nextRewardedAd(bool grant) override;
    std::string load(const std::string& scene) override;
    std::string give(const std::string& path, const std::string& itemId, int count) override;
    std::string inventory(const std::string& path) override;
    std::string hit(const std::string& path, int amount) override;
    std::string equip(const std::string& path, const std::string& itemId) override;
    std::string place(const std::string& path, float x, float z) override;
    std::string placeNear(const std::string& path, const std::string& target,
                          float distance) override;
    std::string face(const std::string& path, const std::string& target) override;
    void setFocus(bool focused) override;
    std::optional<std::string> textOf(const std::string& path) override;
    bool logContains(const std::string& text) override;
    bool exists(const std::string& path) override;
    void stepFrame() override;
    float frameTime() const override { return frameTime_; }

    // Game seconds stepped so far.
    double gameTime() const { return gameTime_; }
    // Receives the watches' lines.
    std::function<void(const std::string&)> report;

  private:
    struct Watch {
        std::string path;
        plat::Ref<plat::GameObject> object;
        WatchedState last;
        glm::vec3 printedAt{0.0f};
        double printedTime = -1e9;
    };
    void checkWatches();
    void say(const std::string& line);

    plat::Device& device_;
    float frameTime_;
    double gameTime_ = 0.0;
    std::vector<Watch> watches_;
    static constexpr int kScriptFinger = 9;
};

}  // namespace zsurv
