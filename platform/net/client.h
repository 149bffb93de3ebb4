#pragma once
// plat::net::Client: a device's connection to the multiplayer service, as the game sees it.
// One per device (`device.subsystem<plat::net::Client>()`). Incoming messages are handled,
// and every callback raised, in the frame's network delivery; outgoing messages leave in the
// frame's network flush. Operations that need an answer are asynchronous: their callbacks
// come in a later delivery. Operations may be called from outside a frame (tests, the
// runner): they make their device current while they run.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "platform/core/device.h"
#include "platform/core/event.h"
#include "platform/core/game_object.h"
#include "platform/net/budget.h"
#include "platform/net/link.h"
#include "platform/net/types.h"

namespace plat::net {

class NetworkView;
class TransformSync;
struct RpcHandler;

struct ConnectionSettings {
    std::string appId;
    std::string gameVersion;
    std::string region = "eu";  // the default region
    std::string fixedRegion;    // when set, the region to connect to
};

enum class ClientState : uint8_t {
    Disconnected,
    Connecting,
    ConnectedToMaster,  // connected, not in a room (maybe in the lobby)
    JoiningRoom,
    InRoom,
    LeavingRoom,
};

class Client final : public FrameSystem {
  public:
    explicit Client(Device& device);
    ~Client() override;
    Client(const Client&) = delete;
    Client& operator=(const Client&) = delete;

    // The backend: an in-process service or a relay connector (not owned; must outlive the
    // connection), or an owned one.
    void useConnector(Connector* connector) { connector_ = connector; }
    void useConnector(std::unique_ptr<Connector> connector);

    // ---- connection ----
    // The connection settings connect() uses (the launcher writes the fixed region here).
    ConnectionSettings& settings() { return settings_; }
    // Starts connecting; does nothing (false) while connecting or connected.
    bool connect();
    bool connect(const ConnectionSettings& settings);
    void disconnect();
    bool isConnected() const;  // offline mode counts as connected
    bool isConnectedAndReady() const;
    ClientState state() const { return state_; }
    // The region of the connection; before connecting, the region connect will use.
    std::string currentRegion() const;
    int ping() const;  // round trip in milliseconds
    DisconnectCause lastDisconnectCause() const { return lastCause_; }
    const std::string& lastDisconnectMessage() const { return lastMessage_; }
    Link* link() const { return link_.get(); }

    // Offline mode: connected counts as true, the local player is master, a created room is
    // joined at once, All and Host run locally, Others reach nobody, instantiation is local.
    void setOfflineMode(bool offline);
    bool offlineMode() const { return offline_; }

    // ---- lobby ----
    bool joinLobby();
    bool leaveLobby();
    bool inLobby() const { return inLobby_; }

    // ---- rooms ----
    bool createRoom(const std::string& name, const RoomOptions& options);
    bool joinRoom(const std::string& name);
    bool leaveRoom();  // asynchronous: onLeftRoom follows
    bool inRoom() const { return room_.has_value() && state_ == ClientState::InRoom; }
    const Room* room() const { return inRoom() ? &*room_ : nullptr; }
    // Master only (the service refuses anyone else). A null value removes a key.
    bool setRoomProperties(const Properties& changed);
    bool setRoomOpen(bool open);
    bool setRoomVisible(bool visible);
    // Master only, and only while allowed by the setting below.
    bool closeConnection(int actor);
    void setCloseConnectionAllowed(bool allowed) { closeAllowed_ = allowed; }
    bool closeConnectionAllowed() const { return closeAllowed_; }
    // On (the default): after joining a room, objects, calls and sync wait until the next
    // completed scene load (the map) and its components' start step, then arrive in order
    // in the next network delivery.
    void setFollowHostScene(bool on) { followHostScene_ = on; }
    bool followHostScene() const { return followHostScene_; }
    bool holdingRoomTraffic() const { return holding_; }

    // ---- players ----
    // Refused (false) inside a room: the player keeps the nickname it joined with.
    bool setNickname(const std::string& nickname);
    const std::string& nickname() const { return nickname_; }
    int localActor() const { return inRoom() ? localActor_ : 0; }
    std::optional<Player> localPlayer() const;
    bool isMasterClient() const;
    std::optional<Player> masterClient() const;
    std::vector<Player> players() const;  // ascending actor number
    std::optional<Player> player(int actor) const;

    // ---- objects and calls ----
    // Network instantiation by prefab name: the object comes back with its creation
    // notifications run and its views' ownership set. Room objects belong to the room (the
    // master); only the master makes them.
    GameObject* instantiate(const std::string& prefab, const glm::vec3& position,
                            const glm::quat& rotation);
    GameObject* instantiateRoomObject(const std::string& prefab, const glm::vec3& position,
                                      const glm::quat& rotation);
    // Network destroy (the owner, or the master); drops the object's buffered calls.
    bool destroy(GameObject* object);
    NetworkView* findView(ViewId id);
    // A remote call by method name. All (and Host on the host) run here at once, inside the
    // call; sends are checked against the handlers this device knows for the view's object.
    // False, with nothing run or sent, when it cannot go: no room, no matching handler, over
    // the message limit with its sender's stamp, or past the connection's send budget.
    bool rpc(NetworkView& view, const std::string& method, RpcTarget target, ValueArray args);
    // The send budget this client keeps to: the service's defaults, unless a benchmark or a
    // tool run against a service configured alike sets others.
    void setSendBudget(double messagesPerSecond, double messageBurst, double bytesPerSecond,
                       double byteBurst) {
        sendLimits_[0] = messagesPerSecond;
        sendLimits_[1] = messageBurst;
        sendLimits_[2] = bytesPerSecond;
        sendLimits_[3] = byteBurst;
        budget_ = freshBudget();
    }
    // Object sync from TransformSync (unreliable unless the pose is flagged reliable).
    void sendSync(NetworkView& view, up::Sync pose);

    // ---- callbacks (delivered on the device's loop) ----
    Event<> onConnectedToMaster;
    Event<> onJoinedLobby;
    Event<> onLeftLobby;
    Event<const std::vector<RoomInfo>&> onRoomListUpdate;
    Event<> onCreatedRoom;
    Event<int, const std::string&> onCreateRoomFailed;
    Event<> onJoinedRoom;
    Event<int, const std::string&> onJoinRoomFailed;
    Event<> onLeftRoom;
    Event<DisconnectCause> onDisconnected;
    Event<const Player&> onPlayerEnteredRoom;
    Event<const Player&> onPlayerLeftRoom;
    Event<const Player&> onMasterClientSwitched;
    Event<const Properties&> onRoomPropertiesUpdate;
    // The service refused something this client sent after it left (a budget spent on the
    // server's side, a full call buffer, a change not allowed).
    Event<Refusal, const std::string&> onRequestRefused;

    void deliverNetwork() override;
    void flushNetwork() override;

    // Views register themselves when they wake (and are found after each scene load).
    void registerView(NetworkView& view);
    bool isMine(const NetworkView& view) const;
    int masterActor() const;

  private:
    void handle(DownMessage& message);
    void sceneLoaded();
    void releaseHeld();
    void queue(std::function<void()> callback);
    bool send(const UpMessage& message);
    bool sendBudgeted(const UpMessage& message);
    bool sendBudgeted(Bytes bytes, bool reliable);
    SendBudget freshBudget() const {
        return SendBudget(sendLimits_[0], sendLimits_[1], sendLimits_[2], sendLimits_[3]);
    }
    void enterRoom(Room room, int actor, int master, const std::vector<Player>& players);
    void clearRoom();
    void connectionLost(DisconnectCause cause);
    // Builds a networked object. A local one (`local`) takes the next ids of its creator's
    // block and is announced to the room; a received one has `firstId`.
    GameObject* spawn(const std::string& prefab, const glm::vec3& position,
                      const glm::quat& rotation, ViewId firstId, int creator, bool roomObject,
                      size_t expectedViews, bool local);
    bool instantiateChecked(const std::string& prefab, bool roomObject);
    void dispatch(NetworkView& view, const std::string& method, const ValueArray& args,
                  const RpcInfo& info);
    enum class LocalMatch { Unknown, Matches, Mismatch };
    LocalMatch matchLocal(NetworkView& view, const std::string& method, const ValueArray& args);
    void rescanSceneViews();
    // The handlers of a component's type and its registered bases (cached per type).
    const std::vector<const RpcHandler*>& handlersOf(const Component& component);

    Device& device_;
    Connector* connector_ = nullptr;
    std::unique_ptr<Connector> ownedConnector_;
    std::unique_ptr<Link> link_;
    ConnectionSettings settings_;
    ClientState state_ = ClientState::Disconnected;
    std::string region_;
    DisconnectCause pendingCause_ = DisconnectCause::None;
    DisconnectCause lastCause_ = DisconnectCause::None;
    std::string lastMessage_;
    bool offline_ = false;
    bool inLobby_ = false;
    bool closeAllowed_ = false;
    bool followHostScene_ = true;
    bool holding_ = false;
    bool releaseDue_ = false;  // the map has loaded: release what was held after its starts
    bool createdPending_ = false;
    std::vector<DownMessage> held_;
    std::vector<RoomInfo> roomPages_;
    double sendLimits_[4] = {limits::kMessagesPerSecond, limits::kMessageBurst,
                             limits::kBytesPerSecond, limits::kByteBurst};
    SendBudget budget_ = freshBudget();
    std::string nickname_;
    std::optional<Room> room_;
    int localActor_ = 0;
    int master_ = 0;
    std::map<int, std::string> players_;
    int64_t nextViewSerial_ = 1;
    std::unordered_map<ViewId, Ref<NetworkView>> views_;
    std::vector<std::function<void()>> pending_;
    uint64_t session_ = 0;
    const Registry* cachedRegistry_ = nullptr;
    std::unordered_map<std::type_index, std::vector<const RpcHandler*>> handlerCache_;
    std::shared_ptr<Client*> self_;  // read by the scene-loaded hook, cleared when gone
    uint64_t sceneHook_ = 0;         // the engine's id of that hook
};

}  // namespace plat::net
