/*
 * Lists the saved worlds of the current mode, lets the player pick or create one, and starts play
 * in it. The online flag selects one of two widget sets and filters the saves that are listed.
 * Both picking and creating end in selectSave, which stores the world in selectedSave and
 * SaveData::current. Single-player goes straight on to createServer from there, while online play
 * needs a separate call to it. createServer checks the nickname and the world, and launchServer
 * then hands the server name to GameLauncher, possibly some frames later.
 */
#include "game/hosting/WorldsManager.h"

#include <cstdio>

#include "game/common/GameUtils.h"
#include "game/hosting/GameLauncher.h"
#include "game/hosting/MenuAdsManager.h"
#include "game/hosting/OfflineMode.h"
#include "game/hosting/menuManager.h"
#include "game/hosting/worldPanel.h"
#include "game/save/SerializationManager.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/random.h"
#include "platform/core/registry.h"
#include "platform/net/client.h"
#include "platform/ui/utf8.h"

plat::DeviceLocal<plat::Ref<WorldsManager>> WorldsManager::instance;
// Being static, the mode doesn't belong to one manager. It has to be set before awake, which
// already reads it to choose the widgets and the saves; false means single-player.
plat::DeviceLocal<bool> WorldsManager::online{false};

namespace {
constexpr const char* kSaveSuffix = ".save";
constexpr size_t kMaxNameCodePoints = 100;
// Counts the suffix too, so 235 bytes are left for the name. Both limits are needed: 59 four-byte
// characters are far below 100 but take 236 bytes and are refused.
constexpr size_t kMaxFileNameBytes = 240;

// Takes one whole UTF-8 character, as split gives it. U+0085, for example, arrives as the bytes c2
// 85 and counts as a control character.
bool isControl(std::string_view ch) {
    if (ch.size() == 1) {
        unsigned char c = static_cast<unsigned char>(ch[0]);
        return c < 0x20 || c == 0x7f;
    }
    // U+0080..U+009F, the second block of control characters.
    return ch.size() == 2 && static_cast<unsigned char>(ch[0]) == 0xc2 &&
           static_cast<unsigned char>(ch[1]) < 0xa0;
}

void feedback(const std::string& text, const std::string& screen, float seconds) {
    if (menuManager* menu = menuManager::instance.get().get()) {
        menu->displayFeedbackText(text);
        menu->setMenuDelayed(screen, seconds);
    }
}

void setShown(plat::GameObject* object, bool shown) {
    if (object) object->setActive(shown);
}
}  // namespace

void WorldsManager::awake() {
    instance = plat::Ref<WorldsManager>(this);
    clearWorldPanels();
    loadWorldList();
    setShown(ModeListScreen(), false);
    setShown(ModeCreateScreen(), false);
}

// This and the three functions below read the mode at every call. After a mode change they give
// the other widget set at once, but the rows and saves stay those of the old mode until the list
// is loaded again.
plat::GameObject* WorldsManager::ModeParent() const {
    return (online.get() ? worldsParent : worldsParent_s).get();
}
plat::GameObject* WorldsManager::ModeListScreen() const {
    return (online.get() ? worldsScreen : worldsScreen_s).get();
}
plat::GameObject* WorldsManager::ModeCreateScreen() const {
    return (online.get() ? createWorldScreen : createWorldScreen_s).get();
}
plat::ui::InputField* WorldsManager::ModeNameField() const {
    return (online.get() ? newWorldNameText : newWorldNameText_s).get();
}

bool WorldsManager::isValidName(const std::string& text) {
    return !GameUtils::IsBlank(text);
}

// The name is used unchanged as the file name, so path separators and a leading dot are refused.
// Blank text is not caught here: createWorld replaces it before calling.
bool WorldsManager::IsValidWorldName(const std::string& name) {
    if (name.empty() || name == "." || name == ".." || name.front() == '.') return false;
    if (name.size() + std::string_view(kSaveSuffix).size() > kMaxFileNameBytes) return false;
    std::vector<std::string_view> chars = plat::ui::utf8::split(name);
    if (chars.size() > kMaxNameCodePoints) return false;
    for (std::string_view ch : chars) {
        if (ch == "/" || ch == "\\" || isControl(ch)) return false;
    }
    return true;
}

// ---- the list ----

void WorldsManager::clearWorldPanels() {
    if (plat::GameObject* parent = ModeParent()) GameUtils::DestroyChildren(&parent->transform());
}

// Rebuilds saves from the folder and adds a row for each world. It doesn't remove old rows, so
// clearWorldPanels has to run first or the worlds appear twice. Each save must be loaded before it
// can be filtered, because the mode is stored inside it.
void WorldsManager::loadWorldList() {
    saves.clear();
    plat::DataFolder& data = engine().device().data();
    if (auto made = data.createFolders(SerializationManager::kWorldFolder); !made) {
        plat::logWarning("couldn't create the world folder: " + made.error);
    }
    plat::FileList files = data.listFiles(SerializationManager::kWorldFolder);
    if (!files.ok) plat::logWarning("couldn't list the worlds: " + files.error);
    const std::string_view suffix = kSaveSuffix;
    for (const std::string& file : files.names) {
        // A file called just ".save" is skipped too, as its stem would be empty.
        if (file.size() <= suffix.size() || !file.ends_with(suffix)) continue;
        std::string stem = file.substr(0, file.size() - suffix.size());
        std::shared_ptr<SaveData> world = SerializationManager::Load(stem);
        if (!world) continue;
        // The name on disk replaces whatever the save holds, because WorldDeleted identifies a
        // world by it.
        world->fileName = stem;
        // A save without server data counts as single-player.
        bool multiplayer = world->serverData && world->serverData->multiplayer;
        if (multiplayer == online.get()) saves.push_back(world);
    }
    plat::GameObject* parent = ModeParent();
    for (const std::shared_ptr<SaveData>& world : saves) {
        // The placeholder is set only in memory here, and before the widget check, so listed
        // worlds have a name even when no row can be built.
        if (!world->saveName) world->saveName = "*name missing*";
        if (!parent || !pref_worldPanel) continue;
        plat::GameObject* row =
            engine().instantiate(pref_worldPanel, glm::vec3(0.0f), glm::quat(1, 0, 0, 0), parent);
        if (!row) continue;
        if (worldPanel* panel = row->getComponent<worldPanel>()) panel->updateData(world);
    }
    if (!saves.empty() && (!parent || !pref_worldPanel))
        plat::logWarning(describe() + ": worldsParent or pref_worldPanel: variable not assigned!");
}

// The list is read again even when hiding. saves then holds new objects, so selectedSave may no
// longer be one of them although its file is still listed.
void WorldsManager::showWorldsScreen(bool show) {
    clearWorldPanels();
    loadWorldList();
    setShown(ModeListScreen(), show);
}

void WorldsManager::showCreateWorldScreen(bool show) {
    setShown(ModeCreateScreen(), show);
}

void WorldsManager::initializeWorldSaves() {
    clearWorldPanels();
    loadWorldList();
}

// ---- picking and creating ----

void WorldsManager::selectSave(const std::shared_ptr<SaveData>& world) {
    if (!world) return;
    selectedSave = world;
    SaveData::current = world;
    if (selectedWorldNameText) selectedWorldNameText->text = world->saveName.value_or("");
    // Online, picking only closes the list, and the player starts the server separately. In
    // single-player the pick itself starts play.
    if (online.get()) {
        showWorldsScreen(false);
    } else {
        createServer();
    }
}

void WorldsManager::WorldDeleted(const std::shared_ptr<SaveData>& world) {
    // The list is read again on every refresh: the same world is the same file.
    if (!world || !selectedSave || world->fileName != selectedSave->fileName) return;
    selectedSave = nullptr;
    if (selectedWorldNameText) selectedWorldNameText->text.clear();
}

// The shown name and the file name can differ, so both are tested: first the names in the loaded
// list, which covers the current mode only, then the file that the new world would occupy.
bool WorldsManager::WorldExists(const std::string& name) const {
    for (const std::shared_ptr<SaveData>& world : saves) {
        if (world && world->saveName == name) return true;
    }
    // Both modes share the folder, and an unreadable world still holds its name.
    return engine().device().data().fileExists(std::string(SerializationManager::kWorldFolder) +
                                               "/" + name + kSaveSuffix);
}

// Checks the name, writes the file, spends the options and selects the world, in that order, so a
// failure at any step leaves the later ones undone. A blank field means "new world", which works
// only until a world of that name exists.
void WorldsManager::createWorld() {
    plat::ui::InputField* field = ModeNameField();
    std::string name = field && isValidName(field->text()) ? field->text() : "new world";
    newWorldName = name;
    if (!IsValidWorldName(name)) {
        plat::logWarning("Can't create world! Invalid name!");
        return;
    }
    if (WorldExists(name)) {
        plat::logWarning("Can't create world! Name already exists!");
        return;
    }
    auto world = std::make_shared<SaveData>();
    world->saveName = name;
    world->fileName = name;
    // Relies on a new SaveData already having its server data. The reference stays usable below
    // because world keeps that data alive.
    ServerSaveData& options = *world->serverData;
    options.multiplayer = online.get();
    if (!online.get()) {
        options.startKit = MenuAdsManager::startKit.get();
        options.permanentMinimap = MenuAdsManager::permanentMinimap.get();
        options.creativeMode = MenuAdsManager::creativeMode.get();
        options.commands = MenuAdsManager::commands_single.get();
    }
    if (!SerializationManager::save(name, world)) {
        // Nothing is spent and nothing selected: the player can try again.
        plat::logWarning("Can't create world! It couldn't be written.");
        return;
    }
    plat::logInfo("created world " + name);
    // Only options that went into this world are used up, and only after the file is written. This
    // comes before selectSave, which in single-player goes on to start the game.
    if (!online.get()) {
        if (options.startKit) MenuAdsManager::startKit = false;
        if (options.permanentMinimap) MenuAdsManager::permanentMinimap = false;
        if (options.creativeMode) MenuAdsManager::creativeMode = false;
        if (options.commands) MenuAdsManager::commands_single = false;
    }
    selectSave(world);
    if (online.get()) {
        clearWorldPanels();
        loadWorldList();
        setShown(ModeCreateScreen(), false);
    }
}

// ---- starting play ----

void WorldsManager::createServer() {
    // The name is settled now and kept in the member, because launchServer may read it only after
    // an advert, some frames or the switch to offline mode.
    if (serverNameInput && isValidName(serverNameInput->text())) {
        serverName = serverNameInput->text();
    } else {
        char digits[8];
        // Pads to four digits, so 42 gives "  0042". Even five digits and the terminator fit the
        // eight bytes.
        std::snprintf(digits, sizeof digits, "%04d", plat::Random::Range(0, 10000));
        serverName = std::string("  ") + digits;
    }
    auto& client = engine().device().subsystem<plat::net::Client>();
    if (!isValidName(client.nickname())) {
        feedback("please choose an username", "HostScreen", 2.0f);
        return;
    }
    if (!selectedSave) {
        feedback("please choose or create a world for your server", "HostScreen", 2.0f);
        return;
    }
    if (online.get()) {
        if (MenuAdsManager::canHost.get()) {
            launchAfterFrames();
        } else if (plat::ads::RewardedAd* ad = rewardedAd.get()) {
            ad->show();  // its reward grants the right to host and calls HostAdWatched
        } else {
            plat::logWarning(describe() + ": rewardedAd: variable not assigned!");
        }
        return;
    }
    // Single-player starts once the service is in offline mode: switching to it from online
    // play finishes only when the disconnect is through.
    if (client.offlineMode()) {
        launchServer();
    } else {
        startRoutine(LaunchWhenOfflineRoutine());
    }
}

// Looks once a frame until the client is in offline mode, then launches. If the offline flag is
// cleared while it waits, it ends without launching, so a late switch can't start a single-player
// world during online play.
plat::Routine WorldsManager::LaunchWhenOfflineRoutine() {
    auto& client = engine().device().subsystem<plat::net::Client>();
    while (!client.offlineMode()) {
        if (!OfflineMode::offline.get()) co_return;  // back to online play meanwhile
        co_await plat::NextFrame{};
    }
    launchServer();
}

void WorldsManager::launchServer() {
    auto& client = engine().device().subsystem<plat::net::Client>();
    // Checked here and not only in createServer, because the connection can change during the
    // waits before this call. When it isn't ready, nothing is launched and no message is shown.
    if (!client.isConnectedAndReady()) return;
    if (GameLauncher* launcher = GameLauncher::instance.get().get()) {
        launcher->createServerWithName(serverName);
    } else {
        plat::logWarning(describe() + ": no launcher in the scene");
    }
}

void WorldsManager::launchAfterFrames() {
    startRoutine(LaunchAfterFramesRoutine());
}

plat::Routine WorldsManager::LaunchAfterFramesRoutine() {
    co_await plat::EndOfFrame{};
    co_await plat::EndOfFrame{};
    launchServer();
}

// Picks up where createServer stopped to show the advert. It doesn't repeat the checks on nickname
// and world, which were made before the advert was shown.
void WorldsManager::HostAdWatched() {
    launchAfterFrames();
}

void WorldsManager::FinishCreateServerNextFrame() {
    launchAfterFrames();
}

// Widgets with the suffix _s are the single-player counterparts of those without it; both sets are
// registered because the Mode functions choose between them while running.
PLAT_COMPONENT(WorldsManager) {
    type.field("serverNameInput", &WorldsManager::serverNameInput)
        .field("selectedWorldNameText", &WorldsManager::selectedWorldNameText)
        .field("rewardedAd", &WorldsManager::rewardedAd)
        .field("pref_worldPanel", &WorldsManager::pref_worldPanel)
        .field("worldsScreen", &WorldsManager::worldsScreen)
        .field("worldsParent", &WorldsManager::worldsParent)
        .field("worldsScreen_s", &WorldsManager::worldsScreen_s)
        .field("worldsParent_s", &WorldsManager::worldsParent_s)
        .field("createWorldScreen", &WorldsManager::createWorldScreen)
        .field("newWorldNameText", &WorldsManager::newWorldNameText)
        .field("createWorldScreen_s", &WorldsManager::createWorldScreen_s)
        .field("newWorldNameText_s", &WorldsManager::newWorldNameText_s)
        .operation("createWorld", &WorldsManager::createWorld)
        .operation("createServer", &WorldsManager::createServer)
        .operation("initializeWorldSaves", &WorldsManager::initializeWorldSaves)
        .operation("showWorldsScreen", &WorldsManager::showWorldsScreen)
        .operation("showCreateWorldScreen", &WorldsManager::showCreateWorldScreen)
        .operation("HostAdWatched", &WorldsManager::HostAdWatched);
}
