#pragma once
// The menu's world screens: the stored worlds of the current play mode (online worlds and
// single-player worlds are listed apart, from the one "savegame" folder), a new world with
// the options granted for it, picking one, and starting play with it. A single-player world
// starts at once; an online world is hosted under a typed or random server name, behind the
// hosting ad unless the right to host was already granted.
//
// A world's file is named by its file identity (SaveData::fileName), never by the name it
// shows. New names are checked before they become file names.

#include <memory>
#include <string>
#include <vector>

#include "game/save/SaveData.h"
#include "platform/ads/rewarded_ad.h"
#include "platform/core/component.h"
#include "platform/core/device.h"
#include "platform/core/prefab_ref.h"
#include "platform/core/ref.h"
#include "platform/core/routine.h"
#include "platform/ui/input_field.h"
#include "platform/ui/text.h"

class WorldsManager : public plat::Component {
  public:
    static plat::DeviceLocal<plat::Ref<WorldsManager>> instance;
    // True: the online lists and screens; false: the single-player ones.
    static plat::DeviceLocal<bool> online;

    // Authored.
    plat::Ref<plat::ui::InputField> serverNameInput;
    plat::Ref<plat::ui::Text> selectedWorldNameText;
    plat::Ref<plat::ads::RewardedAd> rewardedAd;
    plat::PrefabRef pref_worldPanel;
    plat::Ref<plat::GameObject> worldsScreen, worldsParent;
    plat::Ref<plat::GameObject> worldsScreen_s, worldsParent_s;
    plat::Ref<plat::GameObject> createWorldScreen;
    plat::Ref<plat::ui::InputField> newWorldNameText;
    plat::Ref<plat::GameObject> createWorldScreen_s;
    plat::Ref<plat::ui::InputField> newWorldNameText_s;

    std::shared_ptr<SaveData> selectedSave;
    std::string serverName;
    std::vector<std::shared_ptr<SaveData>> saves;
    std::string newWorldName;

    // Widgets.
    void createWorld();
    void createServer();
    void initializeWorldSaves();
    void showWorldsScreen(bool show);
    void showCreateWorldScreen(bool show);
    // The hosting ad's reward.
    void HostAdWatched();

    void selectSave(const std::shared_ptr<SaveData>& world);
    // The launcher, when it rejoins the lobby while hosting.
    void FinishCreateServerNextFrame();
    // A row deleted this world's file: it is no longer the selection.
    void WorldDeleted(const std::shared_ptr<SaveData>& world);

    // Whether a typed world name may become a file name.
    static bool IsValidWorldName(const std::string& name);
    static bool isValidName(const std::string& text);

    void awake() override;

  private:
    void launchServer();
    void launchAfterFrames();
    plat::Routine LaunchAfterFramesRoutine();
    plat::Routine LaunchWhenOfflineRoutine();
    void clearWorldPanels();
    void loadWorldList();
    bool WorldExists(const std::string& name) const;
    plat::GameObject* ModeParent() const;
    plat::GameObject* ModeListScreen() const;
    plat::GameObject* ModeCreateScreen() const;
    plat::ui::InputField* ModeNameField() const;
};
