/*
 * Checks the room tags and the server list that shows them. The tag tests work on one shared tag
 * list: the enabled tags become a single number whose digits are their ids, and that number
 * decodes back into ids. The Lobby tests use two devices, where client 0 creates rooms directly
 * and device 1 runs the menu that turns the received room properties into rows. Room changes
 * travel as the devices are stepped, so steps must pass between a change and a look at the rows.
 */
#include <gtest/gtest.h>

#include "game/hosting/ServerList.h"
#include "game/hosting/ServerTagsManager.h"
#include "game/hosting/TagButton.h"
#include "game/hosting/serverPanelObj.h"
#include "platform/core/version.h"
#include "platform/ui/rect_transform.h"
#include "tests/game/hosting/menu_test_support.h"

namespace {

using menutest::kScreens;
using menutest::MenuDevices;

const std::string kList = kScreens + "ServerListScreen/Scroll/Content";

TEST(ServerTags, EnabledTagsTravelAsTheirDigitsInListOrder) {
    MenuDevices m(1);
    m.loadMenus();
    m.step();
    ServerTagsManager* tags = m.on(0, [] { return ServerTagsManager::instance.get().get(); });
    auto encode = [&](std::vector<int> ids) {
        // Each call sets every tag on or off, so nothing stays enabled from the call before.
        for (Tag& t : tags->allTags)
            t.enabled = std::find(ids.begin(), ids.end(), t.id) != ids.end();
        return tags->SerializeCurrentTags();
    };
    EXPECT_EQ(encode({}), -1);
    EXPECT_EQ(encode({1, 3, 4}), 134);
    EXPECT_EQ(encode({4, 3, 1}), 134);  // list order, not the order they were enabled in
    tags->allTags.insert(tags->allTags.begin(), Tag{"Zero", {}, 0, false, true});
    // The digits 0 and 4 make 04, which as a number is just 4, so an id of 0 in front cannot be
    // decoded again.
    EXPECT_EQ(encode({0, 4}), 4);  // a leading 0 is lost
    // Ten digits beyond the int range do not encode.
    for (int id = 0; id < 9; ++id)
        tags->allTags.push_back(Tag{"More", {}, 9, false, false});
    // Nine 9s, 999999999, still fit in a 32-bit int; a tenth digit passes its maximum of
    // 2147483647, and the result is then empty rather than wrapped.
    EXPECT_EQ(encode({8, 9}), std::nullopt);

    EXPECT_EQ(ServerTagsManager::DecodeTags(134), (std::vector<int>{1, 3, 4}));
    EXPECT_EQ(ServerTagsManager::DecodeTags(-12), std::vector<int>{});
    // The front is the Zero tag inserted above.
    EXPECT_EQ(tags->GetTagById(42), &tags->allTags.front());  // unknown ids fall back
}

TEST(ServerTags, TagButtonsStartOffAndFillTheirGrid) {
    MenuDevices m(1);
    m.loadMenus();
    m.step();
    plat::GameObject* grid = m.engine(0).findObjectOfType<ServerTagsManager>()->tagsParent.get();
    std::vector<TagButton*> buttons;
    for (plat::GameObject* child : grid->children())
        if (!child->destroyPending()) buttons.push_back(child->getComponent<TagButton>());
    ASSERT_EQ(buttons.size(), 4u);  // the four selectable tags, in a grid three cells wide
    // Four tags at three a row need two rows, so the expected height is 2 * 80 + 20 = 180.
    EXPECT_FLOAT_EQ(grid->getComponent<plat::ui::RectTransform>()->sizeDelta.y,
                    2 * (70 + 10) + 2 * 10);
    TagButton* survival = buttons[0];
    Tag* tag = m.on(0, [] { return ServerTagsManager::instance.get()->GetTagById(1); });
    EXPECT_FALSE(tag->enabled);
    // Off is the tag's own colour at 0.3 strength with full alpha: darker, not see-through.
    EXPECT_FLOAT_EQ(survival->offColor.g, tag->color.g * 0.3f);
    EXPECT_FLOAT_EQ(survival->offColor.a, 1.0f);
    m.on(0, [&] { survival->OnPress(); });
    EXPECT_TRUE(tag->enabled);
    EXPECT_EQ(survival->buttonImage->color, survival->onColor);
    m.on(0, [&] { survival->OnPress(); });
    EXPECT_FALSE(tag->enabled);
}

struct Lobby : ::testing::Test {
    MenuDevices m{2};
    void SetUp() override {
        m.loadMenu(1);
        ASSERT_TRUE(m.net.connectAll());
        ASSERT_TRUE(m.stepUntil([&] { return m.badge(1) == "在线"; }));
    }
    void host(const std::string& name, plat::net::Properties props, bool open = true, int max = 3) {
        plat::net::RoomOptions options;
        options.customProperties = std::move(props);
        // Only the properties named here are visible from the lobby, and the list needs both to
        // filter by version and show tags.
        options.lobbyProperties = {"v", "t"};
        options.open = open;
        options.maxPlayers = static_cast<uint8_t>(max);
        m.client(0).createRoom(name, options);
        ASSERT_TRUE(m.stepUntil([&] { return m.client(0).inRoom(); }));
        m.steps(3);
    }
    std::vector<plat::GameObject*> rows() {
        std::vector<plat::GameObject*> out;
        if (plat::GameObject* list = m.find(1, kList)) {
            for (plat::GameObject* row : list->children())
                if (!row->destroyPending()) out.push_back(row);
        }
        return out;
    }
};

TEST_F(Lobby, OnlyOpenRoomsOfThisVersionAreListedWithPlayersAndTags) {
    const plat::Value own(std::string(plat::kGameVersion));
    // With a maximum of 1 the host alone fills the room, hence 1/1 and no join button. The tag
    // number 34 gives ids 3 and 4, in that order.
    host("Camp", {{"v", own}, {"t", plat::Value(int32_t(34))}}, true, 1);
    ASSERT_EQ(rows().size(), 1u);
    auto* row = rows()[0]->getComponent<serverPanelObj>();
    EXPECT_EQ(row->serverName, "Camp");
    EXPECT_EQ(row->playersText->text, "1/1");
    EXPECT_FALSE(row->joinButton->activeSelf());  // full
    ASSERT_EQ(row->roomTags.size(), 2u);
    EXPECT_EQ(row->roomTags[0].text, "Commands");
    EXPECT_EQ(row->roomTags[1].text, "PVP");

    // Each case breaks one condition: another version, a version that is not a string, a closed
    // room.
    for (auto& [props, open] : std::vector<std::pair<plat::net::Properties, bool>>{
             {{{"v", plat::Value("0.0.1")}}, true},
             {{{"v", plat::Value(int32_t(7))}}, true},
             {{{"v", own}}, false}}) {
        // The client has to be back on the master server before it can create the next room.
        m.client(0).leaveRoom();
        ASSERT_TRUE(m.stepUntil([&] {
            return !m.client(0).inRoom() &&
                   m.client(0).state() == plat::net::ClientState::ConnectedToMaster;
        }));
        host("Other", props, open);
        EXPECT_EQ(rows().size(), 0u);
    }
    // The closed room opens: listed from the next update on, with room for a joiner.
    m.client(0).setRoomOpen(true);
    ASSERT_TRUE(m.stepUntil([&] { return rows().size() == 1; }));
    EXPECT_TRUE(rows()[0]->getComponent<serverPanelObj>()->joinButton->activeSelf());
    m.on(1, [&] { m.menu(1)->setMenuActive("ServerListScreen"); });
    m.click(1, kList + "/ServerRow/Join");
    EXPECT_EQ(m.feedback(1), "joining server...");
    EXPECT_TRUE(m.stepUntil([&] { return m.scene(1) == kMapScene; }));
}

TEST_F(Lobby, ATagsValueOfTheWrongKindShowsNoTags) {
    const plat::Value own(std::string(plat::kGameVersion));
    // A wrong kind of "t" costs the room only its tags, while a wrong kind of "v" keeps it off the
    // list.
    host("Camp", {{"v", own}, {"t", plat::Value("34")}});
    ASSERT_EQ(rows().size(), 1u);
    EXPECT_TRUE(rows()[0]->getComponent<serverPanelObj>()->roomTags.empty());
    m.client(0).setRoomProperties({{"t", plat::Value(int32_t(-3))}});
    m.steps(5);
    ASSERT_EQ(rows().size(), 1u);
    EXPECT_TRUE(rows()[0]->getComponent<serverPanelObj>()->roomTags.empty());
}

}  // namespace
