#pragma once
// The menu's side of the multiplayer service. It loads or makes the user name, picks the
// region, connects and keeps reconnecting every 5 seconds (unless single-player play was
// chosen), joins the lobby, hosts a room with the game's properties or joins one by name,
// refuses a room of another game version, and loads the map behind the loading screen's
// progress bar. It also switches between online and single-player play (the service's
// offline mode).
//
// One launcher lives in the menu scene and is made again at every visit; only its static
// fields outlive the visit. While hosting, the first three disconnects that the game did not
// ask for reconnect at once, and every later lobby join requests the room again under the
// last chosen server name.

#include <string>

#include "platform/core/component.h"
#include "platform/core/device.h"
#include "platform/core/field.h"
#include "platform/core/ref.h"
#include "platform/core/routine.h"
#include "platform/net/types.h"
#include "platform/ui/input_field.h"
#include "platform/ui/slider.h"
#include "platform/ui/text.h"
#include "platform/ui/toggle.h"

class menuManager;

enum class DisconnectReason { other = 0, offlineMode = 1, settingsApply = 2 };
enum class ConnectState { idle = 0, hosting = 1 };

// The authored part of the service's connection settings; the game version and the fixed
// region are filled in by the launcher.
struct ServerSettings {
    std::string appId;
    std::string region = "eu";  // the region used when none is fixed
};

inline plat::RecordFields<ServerSettings> recordFields(ServerSettings*) {
    return plat::RecordFields<ServerSettings>()
        .field("appId", &ServerSettings::appId)
        .field("region", &ServerSettings::region);
}

class GameLauncher : public plat::Component {
  public:
    static plat::DeviceLocal<plat::Ref<GameLauncher>> instance;
    static plat::DeviceLocal<DisconnectReason> dsc_reason;
    static plat::DeviceLocal<ConnectState> connect_state;

    // Authored.
    plat::Ref<plat::ui::InputField> usernameField;
    plat::Ref<plat::ui::InputField> createServerField;
    plat::Ref<plat::ui::InputField> joinServerField;
    plat::Ref<plat::ui::Toggle> privateServerToggle;
    plat::Ref<plat::ui::Toggle> pvpToggle;
    std::string fixedRegion = "null";  // "null": no region is fixed
    ServerSettings serverSettings;
    float reconnectInterval = 5.0f;
    plat::Ref<plat::ui::Slider> loadingSlider;
    plat::Ref<plat::ui::Text> loadingText;
    plat::Ref<plat::ui::Text> loadingPercent;

    plat::Ref<menuManager> cachedMenu;
    float reconnectTimer = 0.0f;
    std::string cleanUsername;
    int hostReconnectAttempts = 0;

    // Widgets.
    void _createServer();
    void _joinServer();
    void SetOnlineMode(bool online);

    // Creates the room when connected (offline mode counts) and a user name is set.
    void createServerWithName(const std::string& name);
    // Joins a room by name, as the join screen and the server list do.
    void JoinRoomByName(const std::string& name);
    void _updateUsername();
    void InitUsername();
    void SetOrGetRegion();
    void CreateRoom(const std::string& name);
    plat::Routine LoadingProgressRoutine(plat::AsyncOperationPtr operation);

    void awake() override;
    void start() override;
    void update() override;

  private:
    void OnConnectedToMaster();
    void OnJoinedLobby();
    void OnDisconnected(plat::net::DisconnectCause cause);
    void OnCreatedRoom();
    void OnCreateRoomFailed(int code, const std::string& message);
    void OnJoinedRoom();
    void OnJoinRoomFailed(int code, const std::string& message);
    bool UsernameMissing() const;
    void Feedback(const std::string& text, const std::string& screen, float seconds);
    void SetStatus(int code);
};

// The scene the launcher loads to play.
inline constexpr const char* kMapScene = "BigMap1";
