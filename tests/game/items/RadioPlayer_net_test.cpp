// The body's radio across a host, the radio's owner and a third client: the owner's changes
// reach every other copy, which play or stop that song and answer nothing; a client that joins
// later hears the radio from its next change; a radio state from anyone but the owner is
// dropped; dropping a radio turns it off.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/common/CustomEventsHandler.h"
#include "game/items/InventoryManager.h"
#include "game/items/ItemsManager.h"
#include "game/items/RadioPlayer.h"
#include "game/items/itemsDatabase.h"
#include "game/player/MobileInput.h"
#include "game/registry.h"
#include "platform/core/scene_files.h"
#include "platform/media/audio_source.h"
#include "tests/game/items/held_items_scene.h"
#include "tests/support/net_harness.h"

namespace {

class RadioNet : public ::testing::Test {
  protected:
    RadioNet() {
        net.useAuthoredData(buildGameRegistry());
        net.registerScene("HeldMap", held_test::buildMap);
    }
    // The host (0) and the owner (1) in the room; client 2 joins now unless `lateJoiner`.
    void enter(bool lateJoiner = false) {
        ASSERT_TRUE(net.host("room", "HeldMap"));
        ASSERT_TRUE(net.join(1, "room", "HeldMap"));
        if (!lateJoiner) {
            ASSERT_TRUE(net.join(2, "room", "HeldMap"));
        }
        net.steps(2);
        plat::DeviceScope scope(net.device(1));
        plat::GameObject* body =
            net.client(1).instantiate("Player", {0, 0.05f, 0}, glm::quat(1, 0, 0, 0));
        owner = body->getComponent<RadioPlayer>();
        net.steps(3);
    }
    // The copy of the owner's radio on device i (null while it has none).
    RadioPlayer* copy(size_t i) { return net.copyOn<RadioPlayer>(i, owner); }
    // What device i's copy does now: "off" (its source disabled), or the clip it plays.
    std::string heard(size_t i) {
        RadioPlayer* radio = i == 1 ? owner : copy(i);
        if (!radio) return "no copy";
        plat::DeviceScope scope(net.device(i));
        plat::media::AudioSource* source = radio->audioSource.get();
        if (!radio->isOn) {
            std::string state = source->isPlaying() ? "off but playing" : "off";
            return source->enabled() ? state + " (source enabled)" : state;
        }
        return source->isPlaying() ? source->clip()->name : "on, silent";
    }
    // Runs on the owner's device, then lets the calls travel.
    template <class F>
    void onOwner(F f) {
        {
            plat::DeviceScope scope(net.device(1));
            f();
        }
        net.steps(3);
    }
    size_t records(size_t i) {
        RadioPlayer* radio = i == 1 ? owner : copy(i);
        return radio->audioSource->journal().entries().size();
    }

    test::NetDevices net{3};
    RadioPlayer* owner = nullptr;
};

TEST_F(RadioNet, EveryChangeOfTheOwnersRadioPlaysOnTheOtherCopies) {
    enter();
    for (size_t i : {0u, 1u, 2u})
        EXPECT_EQ(heard(i), "off (source enabled)") << "device " << i;
    struct Step {
        const char* what;
        void (*raise)();
        const char* song;
    };
    // Four songs: next from the last wraps to the first, previous from the first to the last.
    const Step steps[] = {
        {"on", [] { CustomEventsHandler::RadioSet(true); }, "RadioSong1"},
        {"next", [] { CustomEventsHandler::RadioNext(); }, "RadioSong2"},
        {"next", [] { CustomEventsHandler::RadioNext(); }, "RadioSong3"},
        {"next", [] { CustomEventsHandler::RadioNext(); }, "RadioSong4"},
        {"next", [] { CustomEventsHandler::RadioNext(); }, "RadioSong1"},
        {"previous", [] { CustomEventsHandler::RadioPrevious(); }, "RadioSong4"},
        {"previous", [] { CustomEventsHandler::RadioPrevious(); }, "RadioSong3"},
        {"off", [] { CustomEventsHandler::RadioSet(false); }, "off"},
        {"toggle", [] { CustomEventsHandler::ToggleRadio(); }, "RadioSong3"},
        {"toggle", [] { CustomEventsHandler::ToggleRadio(); }, "off"},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        onOwner(s.raise);
        for (size_t i : {0u, 1u, 2u})
            EXPECT_EQ(heard(i), s.song) << "device " << i;
    }
}

// The other copies only listen: a state they receive is never sent back, and a toggle sends
// one state each time.
TEST_F(RadioNet, TheOtherCopiesAnswerNothingAndEachToggleSendsOneState) {
    enter();
    onOwner([] { CustomEventsHandler::RadioSet(true); });
    const size_t ownerRecords = records(1);
    onOwner([] {
        CustomEventsHandler::ToggleRadio();
        CustomEventsHandler::ToggleRadio();
    });
    net.steps(5);
    // An answer from a copy would reach the others as a refused call.
    for (size_t i : {0u, 1u, 2u})
        EXPECT_FALSE(net.device(i).log().contains("remote call 'SyncRadio' from actor"))
            << "device " << i;
    // The owner's source heard only its own two changes (a stop, then a play).
    EXPECT_EQ(records(1), ownerRecords + 2);
    EXPECT_EQ(heard(1), "RadioSong1");
    for (size_t i : {0u, 2u}) {
        SCOPED_TRACE("device " + std::to_string(i));
        plat::DeviceScope scope(net.device(i));
        std::vector<plat::media::AudioRecord::Kind> kinds;
        for (const auto& r : copy(i)->audioSource->journal().entries())
            kinds.push_back(r.kind);
        using K = plat::media::AudioRecord::Kind;
        // On, then the two toggles: off and on again.
        EXPECT_EQ(kinds, (std::vector<K>{K::Play, K::Stop, K::Play}));
        EXPECT_EQ(heard(i), "RadioSong1");
    }
}

TEST_F(RadioNet, ALateJoinerHearsTheRadioFromItsNextChange) {
    enter(/*lateJoiner=*/true);
    onOwner([] {
        CustomEventsHandler::RadioSet(true);
        CustomEventsHandler::RadioNext();
    });
    ASSERT_EQ(heard(0), "RadioSong2");
    ASSERT_TRUE(net.join(2, "room", "HeldMap"));
    net.steps(5);
    ASSERT_NE(copy(2), nullptr);
    EXPECT_EQ(heard(2), "off (source enabled)");
    onOwner([] { CustomEventsHandler::RadioNext(); });
    EXPECT_EQ(heard(2), "RadioSong3");
    EXPECT_EQ(heard(0), "RadioSong3");
}

TEST_F(RadioNet, ARadioStateFromAnyoneButTheOwnerIsDropped) {
    enter();
    for (size_t forger : {0u, 2u}) {
        plat::DeviceScope scope(net.device(forger));
        plat::net::NetworkView* view = net.client(forger).findView(owner->pv->viewId());
        ASSERT_NE(view, nullptr);
        view->rpc("SyncRadio", plat::net::RpcTarget::Others, {plat::Value::byte(2)});
    }
    net.steps(3);
    for (size_t i : {0u, 1u, 2u})
        EXPECT_EQ(heard(i), "off (source enabled)") << "device " << i;
    // The owner's own state still goes out afterwards.
    onOwner([] { CustomEventsHandler::RadioNext(); });
    for (size_t i : {0u, 2u})
        EXPECT_EQ(heard(i), "RadioSong2") << "device " << i;
}

// The radio item's use plays the next song; dropping a radio turns the radio off, dropping
// anything else does not.
TEST_F(RadioNet, UsingTheRadioPlaysTheNextSongAndDroppingItTurnsItOff) {
    enter();
    ItemInstancePtr radio, beans;
    onOwner([&] {
        radio = itemsDatabase::ConstructItemInstance(itemsDatabase::getItemById("radio"));
        beans = itemsDatabase::ConstructItemInstance(itemsDatabase::getItemById("canned_beans"));
        InventoryManager* inventory = InventoryManager::instance->get();
        ASSERT_TRUE(inventory->addItem(radio));
        ASSERT_TRUE(inventory->addItem(beans));
        inventory->equipItem(radio);
    });
    net.steps(30);
    onOwner([] { MobileInput::primaryActionInput = true; });
    for (size_t i : {0u, 1u, 2u})
        EXPECT_EQ(heard(i), "RadioSong2") << "device " << i;
    onOwner([&] { InventoryManager::instance->get()->DropItem(beans); });
    EXPECT_EQ(heard(2), "RadioSong2");
    onOwner([&] { InventoryManager::instance->get()->DropItem(radio); });
    for (size_t i : {0u, 1u, 2u})
        EXPECT_EQ(heard(i), "off") << "device " << i;
}

}  // namespace
