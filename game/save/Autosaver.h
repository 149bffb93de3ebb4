#pragma once
// The host's autosave: every few minutes it asks every player, itself included, for its
// profile, so the world file stays current without anyone pressing save. It removes itself on
// every client but the host.

#include "platform/core/component.h"

class Autosaver : public plat::Component {
  public:
    int autosaveInterval = 5;  // minutes as authored; seconds from start on
    float timer = 0.0f;        // seconds since the last autosave

    // Asks every client for its profile through the save manager.
    void Autosave();

    void start() override;
    void update() override;

  private:
    float intervalSeconds_ = 300.0f;
};
