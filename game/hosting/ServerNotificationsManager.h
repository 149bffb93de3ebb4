#pragma once
// The map's chat and notice log, one per client: the last 10 lines, typed lines sent to
// every player in the room with one remote call, the game's own notices (a player left,
// joined or died, sent as "Server"), and slash commands for a player who may use them: the
// host of an online room whose "c" property is on, or the player of a single-player world
// with the commands option. Commands act only on the local player and the local world and
// are never sent.
//
// Limits: received lines are shown as plain text (markup escaped, line breaks removed) and
// cut to 200 characters, as sent lines are. A player who joins later sees no earlier lines.
// Whether commands are allowed is decided once, at start. Only lines typed into the chat are
// read as commands; a notice is always shown.

#include <array>
#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/device.h"
#include "platform/core/ref.h"
#include "platform/ui/canvas.h"
#include "platform/ui/input_field.h"
#include "platform/ui/text.h"

class PlayerController;

class ServerNotificationsManager : public plat::Component {
  public:
    static constexpr size_t kLines = 10;
    // A line (sender, ": ", text) is cut to this many characters when sent and when received.
    static constexpr size_t kMaxLine = 200;

    inline static plat::DeviceLocal<plat::Ref<ServerNotificationsManager>> instance;

    // Authored.
    plat::Ref<plat::ui::Text> notificationsArea;  // the shown log
    plat::Ref<plat::ui::InputField> chatInput;    // the line being typed
    plat::Ref<plat::ui::Canvas> chatBox;          // the chat panel
    plat::Ref<plat::ui::Canvas> chatButton;       // the button that opens it
    std::string helpMessage;                      // lists the commands

    bool isTypingFlag = false;
    std::array<std::string, kLines> lines;  // [0] is the newest; empty slots hold nothing
    bool commandsAllowed = false;

    // The one way to post a line: to everyone in the room, or only here when not connected.
    void addMessage(const std::string& text, const std::string& sender);
    // The remote-call handler: a line from any player.
    void addMessageRpc(const std::string& line);

    // Widgets: the send button, the chat panel switch and the typing switch.
    void SendTheMessage();
    void SetChat(bool on);
    void SetTyping(bool on);
    bool isTyping() const { return isTypingFlag; }
    void setIsTyping(bool on) { SetTyping(on); }

    // Adds a line to the log locally.
    void showLine(const std::string& line);
    // Runs a slash command; every "/" in the line is dropped first.
    void ProcessCommand(const std::string& line);

    void awake() override;
    void start() override;
    void update() override;
    void onDestroy() override;

  private:
    void setTypingUi(bool on);
    void onChatDeselect(std::string text);
    void checkChatKey();
    void initCommandsPermission();

    void giveCommand(const std::vector<std::string>& words);
    void effectCommand(const std::vector<std::string>& words);
    void statCommand(const std::vector<std::string>& words);
    void timeCommand(const std::vector<std::string>& words);
    void tpCommand(const std::vector<std::string>& words);

    PlayerController* localPlayer() const;
    plat::GameObject* localBody() const;
};
