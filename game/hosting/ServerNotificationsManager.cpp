/*
 * Runs the chat: it takes typed lines, shares them with the room, shows the latest ones and
 * carries out slash commands. SendTheMessage hands a typed line either to ProcessCommand or to
 * addMessage. In a room addMessage sends an rpc and addMessageRpc shows the line; otherwise it is
 * shown directly, and both ways end in showLine. Whether commands are allowed is settled in start.
 * Code that changes the typing state must call setTypingUi and set isTypingFlag too, since
 * setTypingUi leaves the flag alone.
 */
#include "game/hosting/ServerNotificationsManager.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>

#include "game/common/PlayerInstancesManager.h"
#include "game/hosting/OfflineMode.h"
#include "game/hosting/RoomPropertyKeys.h"
#include "game/items/InventoryManager.h"
#include "game/items/itemsDatabase.h"
#include "game/player/EffectManager.h"
#include "game/player/MobileInput.h"
#include "game/player/PlayerController.h"
#include "game/player/PlayerManager.h"
#include "game/save/SaveData.h"
#include "game/save/SaveLoadManager.h"
#include "game/ui/PlayerCanvas.h"
#include "game/world/EnvironmentManager.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/registry.h"
#include "platform/net/client.h"
#include "platform/net/network_view.h"
#include "platform/net/rpc.h"
#include "platform/ui/event_system.h"
#include "platform/ui/input.h"
#include "platform/ui/plain_text.h"

namespace {

// The HUD is given this name when typing starts and again when it ends; both must match.
const char* const kChatScreen = "chat";
// The latest hour timeCommand sets, just under 24.
constexpr float kLatestHour = 23.99f;

// Words of a command: split at each single space, so two spaces give an empty word.
std::vector<std::string> splitWords(const std::string& line) {
    // The result has at least one word, even for an empty line, so ProcessCommand can read
    // words[0]. A trailing space adds an empty last word, which then fails as a number.
    std::vector<std::string> words;
    size_t from = 0;
    while (true) {
        size_t at = line.find(' ', from);
        words.push_back(line.substr(from, at == std::string::npos ? std::string::npos : at - from));
        if (at == std::string::npos) break;
        from = at + 1;
    }
    return words;
}

// A line cut to a number of characters (code points), not bytes.
std::string cut(const std::string& line, size_t maxCodePoints) {
    std::string out;
    size_t kept = 0;
    // Walking whole code points keeps a character of several bytes in one piece: with a limit of
    // 2, "äbc" becomes "äb", which is three bytes.
    for (std::string_view point : plat::ui::utf8::split(line)) {
        if (kept++ == maxCodePoints) break;
        out += point;
    }
    return out;
}

// A whole number as a player types it ("12", "-4", "+3"), whatever the device's locale.
std::optional<int> wholeNumber(std::string_view word) {
    // from_chars reads a minus sign but no plus, so a leading plus is taken off first.
    if (!word.empty() && word.front() == '+') word.remove_prefix(1);
    int value = 0;
    auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
    // The whole word must be used up: "12x" stops at the x and is refused, as is a number too
    // large for an int.
    if (word.empty() || error != std::errc() || end != word.data() + word.size()) {
        return std::nullopt;
    }
    return value;
}

// A finite decimal number with "." as the decimal mark, whatever the device's locale.
std::optional<float> decimalNumber(std::string_view word) {
    if (!word.empty() && word.front() == '+') word.remove_prefix(1);
    float value = 0.0f;
    // from_chars also accepts "inf" and "nan"; the isfinite test below keeps them from becoming a
    // position.
    auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
    if (word.empty() || error != std::errc() || end != word.data() + word.size() ||
        !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

}  // namespace

// ---- creation and start ----

void ServerNotificationsManager::awake() {
    instance = plat::Ref<ServerNotificationsManager>(this);
    // The flag is shared and typing switches it off, so a map left while typing would otherwise
    // leave it off for this one.
    MobileInput::inputEnabled = true;
    if (plat::ui::InputField* input = chatInput.get()) {
        input->onDeselect.addListener(this, &ServerNotificationsManager::onChatDeselect);
        // Limits the typed text alone; addMessage still has to cut, because the sender's name
        // counts towards kMaxLine too.
        input->setCharacterLimit(static_cast<int>(kMaxLine));
    } else {
        plat::logWarning(describe() + ": chatInput: variable not assigned!");
    }
    SetChat(true);
}

void ServerNotificationsManager::start() {
    // Must come before the test below, as the help text is only for a player who may use commands.
    initCommandsPermission();
    if (commandsAllowed) showLine(helpMessage);
}

void ServerNotificationsManager::onDestroy() {
    // Cleared only while it still points here, so a newer manager that registered in its own awake
    // is not dropped.
    if (instance->get() == this) instance = plat::Ref<ServerNotificationsManager>();
}

// Offline the answer comes from the current save, online from the room's property and only for the
// master client. A missing save, room or property, or a property that is not a bool, gives false.
void ServerNotificationsManager::initCommandsPermission() {
    if (OfflineMode::offline.get()) {
        const ServerSaveData* data = SaveData::current->serverData.get();
        commandsAllowed = data && data->commands;
        return;
    }
    commandsAllowed = false;
    auto* client = engine().device().findSubsystem<plat::net::Client>();
    if (!client || !client->isMasterClient()) return;
    const plat::net::Room* room = client->room();
    if (!room) return;
    auto found = room->properties.find(RoomPropertyKeys::CommandsKey);
    if (found == room->properties.end()) return;
    const bool* on = found->second.asBool();
    commandsAllowed = on && *on;
}

// ---- lines ----

void ServerNotificationsManager::addMessage(const std::string& text, const std::string& sender) {
    // The name is part of the limit: with the sender "Ann", "Ann: " uses up five characters.
    const std::string line = cut(sender + ": " + text, kMaxLine);
    auto* client = engine().device().findSubsystem<plat::net::Client>();
    auto* view = getComponent<plat::net::NetworkView>();
    // Without a connection, a room or a NetworkView the line cannot be sent, so it is shown on
    // this device alone.
    if (!client || !client->isConnected() || !client->inRoom() || !view) {
        showLine(plat::ui::plainText(line, kMaxLine));
        return;
    }
    // Showing the line is left to addMessageRpc; a showLine call here as well could show it twice.
    view->rpc("addMessageRpc", plat::net::RpcTarget::All, {plat::Value(line)});
}

void ServerNotificationsManager::addMessageRpc(const std::string& line) {
    // Plain-text conversion and the length limit are applied on receipt, so they hold whatever the
    // sending client did.
    showLine(plat::ui::plainText(line, kMaxLine));
}

void ServerNotificationsManager::showLine(const std::string& line) {
    std::string log;
    // Going from the oldest slot down copies each line before it is overwritten, while the log is
    // built oldest first. With three slots and "a" in slot 0, showing "b" gives an empty row, then
    // "a", then "b". Empty slots keep their line break, so the newest line stays at the bottom.
    for (size_t slot = kLines - 1; slot >= 1; --slot) {
        if (!lines[slot - 1].empty()) lines[slot] = lines[slot - 1];
        log += lines[slot];
        log += '\n';
    }
    lines[0] = line;
    log += line;
    if (plat::ui::Text* area = notificationsArea.get()) {
        area->text = log;
    } else {
        plat::logWarning(describe() + ": notificationsArea: variable not assigned!");
    }
}

// ---- the chat panel and typing ----

void ServerNotificationsManager::SetChat(bool on) {
    // Box and button take turns: one canvas is enabled exactly when the other is not.
    if (plat::ui::Canvas* box = chatBox.get()) box->setEnabled(on);
    if (plat::ui::Canvas* button = chatButton.get()) button->setEnabled(!on);
}

void ServerNotificationsManager::setTypingUi(bool on) {
    plat::ui::InputField* input = chatInput.get();
    PlayerCanvas* hud = PlayerCanvas::instance->get();
    if (on) {
        // Focus is tested here and when typing ends, so a field already in the wanted state is
        // left alone.
        if (input && !input->isFocused()) input->activateInputField();
        MobileInput::inputEnabled = false;
        if (hud) hud->AddActiveScreen(kChatScreen);
    } else {
        if (input && input->isFocused()) input->deactivateInputField();
        MobileInput::inputEnabled = true;
        // The input lost its focus to another selection: that one stays.
        plat::ui::EventSystem& events = plat::ui::EventSystem::current();
        if (!events.alreadySelecting()) events.setSelected(nullptr);
        if (hud) hud->RemoveActiveScreen(kChatScreen);
    }
}

void ServerNotificationsManager::SetTyping(bool on) {
    setTypingUi(on);
    isTypingFlag = on;
}

// Losing the focus ends typing without sending anything.
void ServerNotificationsManager::onChatDeselect(std::string /*text*/) {
    setTypingUi(false);
    isTypingFlag = false;
}

void ServerNotificationsManager::update() {
    checkChatKey();
}

// One key does both: the first press starts typing, the next sends, and with an empty field it
// only ends typing.
void ServerNotificationsManager::checkChatKey() {
    if (!plat::ui::Input::current().getKeyDown(plat::ui::KeyCode::Return)) return;
    if (isTypingFlag) {
        SendTheMessage();
    } else {
        setTypingUi(true);
        isTypingFlag = true;
    }
}

void ServerNotificationsManager::SendTheMessage() {
    plat::ui::InputField* input = chatInput.get();
    if (input && !input->text().empty()) {
        // Copied before the field is emptied, as the text is still needed below.
        const std::string text = input->text();
        input->setText("");
        // Only what the player typed can be a command; it is never shown or sent.
        if (commandsAllowed && text.front() == '/') {
            ProcessCommand(text);
        } else {
            // Without a save manager the line goes out with an empty sender.
            const SaveLoadManager* saves = SaveLoadManager::instance->get();
            addMessage(text, saves ? saves->_playerId : std::string());
        }
    }
    // Also reached with an empty field and after a command, so typing ends in each case.
    setTypingUi(false);
    isTypingFlag = false;
}

// ---- commands ----

PlayerController* ServerNotificationsManager::localPlayer() const {
    // Null until this client's player manager and its player exist; the commands that ask for the
    // player then do nothing.
    const PlayerManager* manager = PlayerManager::myInstance->get();
    return manager ? manager->localPlayer.get() : nullptr;
}

plat::GameObject* ServerNotificationsManager::localBody() const {
    const PlayerInstancesManager* players = PlayerInstancesManager::instance->get();
    auto* client = engine().device().findSubsystem<plat::net::Client>();
    if (!players || !client) return nullptr;
    // Looks the body up by nickname, the same way tpCommand finds its target.
    return players->GetGoByUser(client->nickname());
}

void ServerNotificationsManager::ProcessCommand(const std::string& line) {
    std::string text = line;
    // Removes every slash, not just the leading one, so "/tp a/b" is read as "tp ab".
    std::erase(text, '/');
    const std::vector<std::string> words = splitWords(text);
    const std::string& command = words[0];
    // Command names must match exactly, case included; an unknown one does nothing.
    if (command == "give") {
        giveCommand(words);
    } else if (command == "effect") {
        effectCommand(words);
    } else if (command == "stat") {
        statCommand(words);
    } else if (command == "time") {
        timeCommand(words);
    } else if (command == "tp") {
        tpCommand(words);
    } else if (command == "help") {
        showLine(helpMessage);
    }
}

void ServerNotificationsManager::giveCommand(const std::vector<std::string>& words) {
    if (words.size() < 2) return;
    // The word is tried as an item id first and as a catalogue index second, so an id made of
    // digits wins over the index. With 10 entries, the numbers 1 to 9 are accepted.
    ItemPtr item = itemsDatabase::getItemById(words[1]);
    if (!item) {
        const std::vector<ItemPtr>& all = itemsDatabase::allItems.get();
        std::optional<int> index = wholeNumber(words[1]);
        // Index 0 is refused, as the catalogue's first entry never could be given by number.
        if (!index || *index < 1 || static_cast<size_t>(*index) >= all.size()) return;
        item = all[static_cast<size_t>(*index)];
    }
    InventoryManager* inventory = InventoryManager::instance->get();
    if (!item || !inventory) return;
    // One instance is added per command; further words are ignored.
    inventory->addItem(itemsDatabase::ConstructItemInstance(item));
}

void ServerNotificationsManager::effectCommand(const std::vector<std::string>& words) {
    if (words.size() < 3) return;
    PlayerController* player = localPlayer();
    EffectManager* effects = player ? player->getComponent<EffectManager>() : nullptr;
    if (!effects) return;
    std::optional<int> kind = wholeNumber(words[1]);
    if (!kind) return;
    // Checked before the cast, so no number outside the known kinds reaches SetEffect.
    if (*kind < 0 || *kind >= kEffectTypeCount) {
        plat::logWarning("effect: kind " + std::to_string(*kind) + " ignored");
        return;
    }
    // Only the exact word "true" switches the effect on; "True" or "1" switches it off.
    effects->SetEffect(static_cast<EffectType>(*kind), words[2] == "true");
}

void ServerNotificationsManager::statCommand(const std::vector<std::string>& words) {
    if (words.size() < 3) return;
    PlayerController* player = localPlayer();
    if (!player) return;
    // All four stats take whole numbers, so "stat hunger 12.5" is refused; an unknown stat name
    // changes nothing.
    std::optional<int> value = wholeNumber(words[2]);
    if (!value) return;
    const std::string& name = words[1];
    if (name == "health") {
        player->setHealth(*value);
    } else if (name == "hunger") {
        player->SetHunger(static_cast<float>(*value));
    } else if (name == "thirst") {
        player->SetThirst(static_cast<float>(*value));
    } else if (name == "infection") {
        player->SetInfection(static_cast<float>(*value));
    }
}

void ServerNotificationsManager::timeCommand(const std::vector<std::string>& words) {
    if (words.size() < 2) return;
    std::optional<int> hours = wholeNumber(words[1]);
    if (!hours) return;
    EnvironmentManager* environment = EnvironmentManager::instance->get();
    if (!environment) return;
    // Kept within the day: -3 gives 0, 12 gives 12 and 24 gives 23.99.
    environment->SetTime(*hours < 0 ? 0.0f : std::min(static_cast<float>(*hours), kLatestHour));
}

void ServerNotificationsManager::tpCommand(const std::vector<std::string>& words) {
    plat::GameObject* body = localBody();
    PlayerController* player = body ? body->getComponent<PlayerController>() : nullptr;
    // The number of words picks the form: two name a player to go to, three or more give x and z.
    if (words.size() == 2) {
        const PlayerInstancesManager* players = PlayerInstancesManager::instance->get();
        plat::GameObject* target = players ? players->GetGoByUser(words[1]) : nullptr;
        if (!player || !target) return;
        player->SetPosition(target->transform().position());
        return;
    }
    if (words.size() < 3) return;
    std::optional<float> x = decimalNumber(words[1]);
    std::optional<float> z = decimalNumber(words[2]);
    if (!x || !z || !player) return;
    // "tp 10 -5.5" passes (10, 0, -5.5) to groundPoint, and its result, not the zero height, is
    // where the player goes.
    player->SetPosition(SaveLoadManager::groundPoint({*x, 0.0f, *z}));
}

PLAT_COMPONENT(ServerNotificationsManager) {
    type.field("notificationsArea", &ServerNotificationsManager::notificationsArea)
        .field("chatInput", &ServerNotificationsManager::chatInput)
        .field("chatBox", &ServerNotificationsManager::chatBox)
        .field("chatButton", &ServerNotificationsManager::chatButton)
        .field("helpMessage", &ServerNotificationsManager::helpMessage)
        .operation("SendTheMessage", &ServerNotificationsManager::SendTheMessage)
        .operation("SetChat", &ServerNotificationsManager::SetChat)
        .operation("SetTyping", &ServerNotificationsManager::SetTyping)
        .operation("isTyping", &ServerNotificationsManager::setIsTyping);
    // The name must match the one addMessage passes to rpc, or a sent line would not reach this
    // handler.
    plat::net::rpcHandlers(type).on("addMessageRpc", &ServerNotificationsManager::addMessageRpc);
}
