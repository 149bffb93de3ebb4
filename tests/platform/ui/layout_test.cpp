/*
 * Checks where the layout groups, size fitters, anchors and canvas scaler put rectangles on a 1920
 * × 1080 screen. The groups and fitters do their work during fx.step(), so the tests change the
 * objects, step, then read screen rectangles. Anchors and scale are worked out on request and are
 * read without a step. The y axis points up, so a list that grows downwards has falling y values.
 */
#include "platform/ui/canvas_scaler.h"
#include "platform/ui/content_size_fitter.h"
#include "platform/ui/grid_layout_group.h"
#include "platform/ui/layout_element.h"
#include "platform/ui/linear_layout_group.h"
#include "tests/platform/ui/ui_fixture.h"

using namespace plat::ui;

namespace {

struct Layout : test::UiFixture {
    plat::GameObject* root = nullptr;
    void SetUp() override { root = canvas("Canvas"); }
    ScreenRect screen(plat::GameObject* o) {
        return o->getComponent<RectTransform>()->screenRect();
    }
    // Names the child after the number of siblings already there. Its given size is what a group
    // may keep or override.
    plat::GameObject* child(plat::GameObject* parent, glm::vec2 size) {
        return rect("Child" + std::to_string(parent->children().size()), parent, {0, 0}, size);
    }
};

TEST_F(Layout, AGridFillsRowsAndItsFitterGrowsWithThem) {
    // 400 wide, cells 100 × 50 with 10 between and 5 of padding: three columns fit.
    plat::GameObject* tags = rect("Tags", root, {100, 500}, {500, 600});
    auto* grid = tags->addComponent<GridLayoutGroup>();
    grid->cellSize = {100, 50};
    grid->spacing = {10, 10};
    grid->padding = {5, 5, 5, 5};
    tags->addComponent<ContentSizeFitter>()->verticalFit = FitMode::PreferredSize;
    auto* rt = tags->getComponent<RectTransform>();
    // With the pivot at the top left, anchoredPosition names that corner: (100, 600) is where the
    // rectangle already had it. The fitter can then change the height without moving the top edge.
    rt->pivot = {0, 1};  // grows downwards from its top edge
    rt->anchoredPosition = {100, 600};
    std::vector<plat::GameObject*> cells;
    for (int i = 0; i < 5; ++i)
        cells.push_back(child(tags, {10, 10}));
    cells.push_back(child(tags, {10, 10}));
    cells.back()->setActive(false);  // inactive children take no cell

    fx.step();
    // Five cells in three columns need two rows, 120 in all. A fourth column would need 4 × 100 +
    // 3 × 10 = 430, more than the 390 inside the padding.
    EXPECT_FLOAT_EQ(rt->rectSize().y, 5 + 50 + 10 + 50 + 5);  // two rows
    EXPECT_FLOAT_EQ(rt->rectSize().x, 400);
    struct Cell {
        int index;
        // Cell 2 starts at 100 + 5 + 2 × 110 = 325. Cell 3 opens the second row, with its top at
        // 600 - 5 - 60 = 535.
        float left, top;
    } expected[] = {{0, 105, 595}, {2, 325, 595}, {3, 105, 535}, {4, 215, 535}};
    for (auto c : expected) {
        SCOPED_TRACE(c.index);
        ScreenRect r = screen(cells[c.index]);
        EXPECT_FLOAT_EQ(r.min.x, c.left);
        EXPECT_FLOAT_EQ(r.max.y, c.top);
        // The grid replaces the 10 × 10 the children were made with.
        EXPECT_EQ(r.size(), glm::vec2(100, 50));
    }

    // A disabled canvas is left alone by the layout.
    cells[5]->setActive(true);
    root->getComponent<Canvas>()->setEnabled(false);
    fx.step();
    EXPECT_FLOAT_EQ(screen(cells[5]).min.x, 100);  // where it was made, not yet placed
    root->getComponent<Canvas>()->setEnabled(true);
    fx.step();
    // As the sixth cell it takes the third column of the second row.
    EXPECT_FLOAT_EQ(screen(cells[5]).min.x, 325);
}

TEST_F(Layout, AVerticalListStacksItsItemsAndSizesItsContent) {
    plat::GameObject* list = rect("List", root, {0, 0}, {600, 1000});
    auto* rt = list->getComponent<RectTransform>();
    rt->pivot = {0, 1};
    rt->anchoredPosition = {0, 1000};
    auto* group = list->addComponent<VerticalLayoutGroup>();
    group->padding = {20, 20, 20, 20};
    group->spacing = 10;
    group->childControlWidth = true;  // stretched across
    // Items keep their own heights instead of sharing out spare room.
    group->childForceExpandHeight = false;
    list->addComponent<ContentSizeFitter>()->verticalFit = FitMode::PreferredSize;
    plat::GameObject* a = child(list, {50, 200});
    plat::GameObject* b = child(list, {50, 120});
    plat::GameObject* gone = child(list, {50, 999});
    // 999 is large enough to show up in the total at once if an inactive item were counted.
    gone->setActive(false);
    plat::GameObject* c = child(list, {50, 80});
    auto* fixed = c->addComponent<LayoutElement>();
    fixed->preferredWidth = 100;  // asks for its width, but the group stretches it
    // Neither its 40 of height nor a spacing for it enters the sums below.
    child(list, {50, 40})->addComponent<LayoutElement>()->ignoreLayout = true;

    fx.step();
    EXPECT_FLOAT_EQ(rt->rectSize().y, 20 + 200 + 10 + 120 + 10 + 80 + 20);
    float top = screen(list).max.y;
    // The height fell from 1000 to 460, yet the top edge holds because the pivot is there.
    EXPECT_FLOAT_EQ(top, 1000);
    EXPECT_FLOAT_EQ(screen(a).max.y, top - 20);
    EXPECT_FLOAT_EQ(screen(b).max.y, top - 230);
    // Padding 20, then 200 + 10 for a and 120 + 10 for b, puts c 360 below the top.
    EXPECT_FLOAT_EQ(screen(c).max.y, top - 360);
    EXPECT_FLOAT_EQ(screen(c).size().y, 80);
    for (plat::GameObject* o : {a, b, c}) {
        EXPECT_FLOAT_EQ(screen(o).min.x, 20);
        // 600 less 20 of padding on both sides, which also overrides the 100 that c prefers.
        EXPECT_FLOAT_EQ(screen(o).size().x, 560);
    }

    // An item that changes height moves the ones after it on the next layout pass.
    a->getComponent<RectTransform>()->sizeDelta.y = 100;
    fx.step();
    // With a only 100 high, b starts at 20 + 100 + 10 = 130 and the content shrinks from 460 to
    // 360.
    EXPECT_FLOAT_EQ(screen(b).max.y, top - 130);
    EXPECT_FLOAT_EQ(rt->rectSize().y, 360);
}

TEST_F(Layout, AnchorsPivotAndTheCanvasScale) {
    auto* scaler = root->addComponent<CanvasScaler>();
    scaler->uiScaleMode = ScaleMode::ScaleWithScreenSize;
    // Width and height both give a factor of 2 (1920 / 960 and 1080 / 540), so it does not matter
    // which one the scaler follows.
    scaler->referenceResolution = {960, 540};  // half the screen: everything doubles
    plat::GameObject* corner = engine().createObject("Corner", root);
    auto* rt = corner->addComponent<RectTransform>();
    rt->anchorMin = rt->anchorMax = rt->pivot = {1, 1};  // top-right
    rt->anchoredPosition = {-10, -10};
    rt->sizeDelta = {100, 50};
    EXPECT_FLOAT_EQ(root->getComponent<Canvas>()->scaleFactor(), 2.0f);
    ScreenRect r = rt->screenRect();
    // The offset is in canvas units: -10 becomes -20 pixels from the corner at (1920, 1080).
    EXPECT_EQ(r.max, glm::vec2(1900, 1060));
    EXPECT_EQ(r.size(), glm::vec2(200, 100));
    // position() is the pivot's place on the screen, here the top-right corner.
    EXPECT_EQ(rt->position(), glm::vec2(1900, 1060));

    // Moving it by its screen position, and a stretched bar keeping its margins.
    rt->setPosition({1000, 500});
    // The pivot lands on (1000, 500), and the rectangle reaches 200 left and 100 down from it.
    EXPECT_EQ(rt->screenRect().min, glm::vec2(800, 400));
    plat::GameObject* bar = engine().createObject("Bar", root);
    auto* b = bar->addComponent<RectTransform>();
    b->anchorMin = {0, 0};
    b->anchorMax = {1, 0};
    b->pivot = {0.5f, 0};
    // On stretched anchors sizeDelta is added to the span between them: 960 - 40 = 920 units wide,
    // so 40 to 1880 in pixels.
    b->sizeDelta = {-40, 30};  // 20 in from either side, 30 high (canvas units)
    EXPECT_EQ(b->screenRect().min, glm::vec2(40, 0));
    EXPECT_EQ(b->screenRect().max, glm::vec2(1880, 60));
    // Axis 0 is the width. The anchors stay stretched, so reaching 300 takes a sizeDelta of 300 -
    // 960 = -660.
    b->setSizeWithCurrentAnchors(0, 300);
    EXPECT_FLOAT_EQ(b->rectSize().x, 300);

    // A different screen rescales it.
    input().setScreenSize(960, 540);
    // The screen now equals the reference resolution, and the new factor shows without a step.
    EXPECT_FLOAT_EQ(root->getComponent<Canvas>()->scaleFactor(), 1.0f);
}

}  // namespace
