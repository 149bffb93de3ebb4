#pragma once
// The world's own data, saved inside its world file.

#include <cstdint>
#include <memory>

#include "game/save/SaveFormat.h"

class ServerSaveData {
  public:
    bool multiplayer = false;       // an online world, hosted as a server
    bool startKit = false;          // single-player: give the start kit at the next spawn
    bool permanentMinimap = false;  // the minimap stays on
    bool creativeMode = false;      // single-player creative mode
    bool commands = false;          // single-player chat commands allowed
    int32_t itemInstanceId = 0;     // the last item-instance id handed out
    float time = 8;                 // time of day in hours

    // The class record, with the given id (met in the world save).
    void encode(GraphEncoder& out, int32_t id) const;
    plat::nrbf::Value toGraph(GraphWriter& out) const;
    // Null for a null value. A time that is not a finite number keeps the default.
    static std::shared_ptr<ServerSaveData> fromGraph(const plat::nrbf::Value& v, GraphReader& in);
};
