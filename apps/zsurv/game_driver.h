#pragma once
// Plays input scripts against a running device through the interface layer, as a player
// would: clicks, typing and held controls go through the widgets' own event routes.

#include "apps/zsurv/script.h"
#include "platform/core/device.h"

namespace zsurv {

class GameDriver : public ScriptDriver {
  public:
    GameDriver(plat::Device& device, float frameTime) : device_(device), frameTime_(frameTime) {}

    std::string click(const std::string& path) override;
    std::string type(const std::string& path, const std::string& text) override;
    std::string press(const std::string& path) override;
    std::string release(const std::string& path) override;
    std::string touchDown(float x, float y) override;
    std::string touchUp() override;
    void setFocus(bool focused) override;
    std::optional<std::string> textOf(const std::string& path) override;
    bool logContains(const std::string& text) override;
    void stepFrame() override;
    float frameTime() const override { return frameTime_; }

  private:
    plat::Device& device_;
    float frameTime_;
    static constexpr int kScriptFinger = 9;
};

}  // namespace zsurv
