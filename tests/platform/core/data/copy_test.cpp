// Copies of existing objects: hierarchy, field values (current and authored), references
// inside the original led to the copy, and what is left out.

#include "tests/platform/core/data/data_fixture.h"

using namespace datatest;
using plat::GameObject;

namespace {

// Loads a scene with two roots, Menu and the inactive Row. Row's fields, bindings and children
// refer both to objects inside Row and to Menu outside it, so a copy of Row shows which references
// are led to the copy and which stay as they are.
class CopyTest : public DataTest {
  protected:
    CopyTest() {
        // Must come before write(), which puts its files below the scratch root and needs the
        // scenes folder to exist.
        useScratchRoot();
        write("scenes/Menu.json", R"({"objects": [
          {"name": "Menu", "components": [{"type": "Counter"}]},
          {"name": "Row", "active": false, "tag": "Item", "layer": "UI",
           "transform": {"position": [0, 5, 0], "scale": [2, 2, 2]},
           "components": [{"type": "Everything", "fields": {
              "count": 3, "title": "Boss", "target": "Row/Label", "counter": "Row/Icon",
              "others": ["Row", "Menu"],
              "bindings": {"click": [{"target": "Row/Label", "component": "Counter",
                                      "operation": "Add", "argument": 1},
                                     {"target": "Menu", "component": "Counter",
                                      "operation": "Point", "argument": "Row/Icon"}]}}}],
           "children": [
             {"name": "Label", "transform": {"position": [1, 0, 0]},
              "components": [{"type": "Counter", "enabled": false, "fields": {"partner": "Row/Icon"}}]},
             {"name": "Icon", "components": [{"type": "Counter", "fields": {"partner": "Menu"}},
                                             {"type": "Waker", "fields": {"label": "icon"}}]}]}]})");
        // Registration comes after the file is written, so that the scene Menu is known by name
        // when it is loaded.
        device().subsystem<plat::SceneFiles>().registerAll();
        // EXPECT, because ASSERT returns from the function and cannot be used in a constructor.
        EXPECT_TRUE(engine().loadScene("Menu"));
        menu = engine().find("Menu");
        row = engine().roots().at(1);
    }

    GameObject* menu = nullptr;
    GameObject* row = nullptr;
};

TEST_F(CopyTest, ACopyHasTheHierarchyAndValuesWithInnerReferencesLedToItself) {
    auto* original = row->getComponent<Everything>();
    original->count = 7;  // changed at run time: the copy takes the current value
    GameObject* parent = engine().createObject("List");
    // The pose replaces Row's authored position [0, 5, 0], while its scale of 2 is kept. glm::quat
    // takes w first, so (1, 0, 0, 0) is no rotation.
    GameObject* copy = engine().instantiate(*row, {4, 0, 0}, glm::quat(1, 0, 0, 0), parent);
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy->id(), row->id());
    EXPECT_EQ(copy->parent(), parent);
    EXPECT_EQ(copy->name(), "Row");
    EXPECT_EQ(copy->tag(), "Item");
    EXPECT_EQ(copy->layer(), row->layer());
    EXPECT_FALSE(copy->activeSelf());
    EXPECT_EQ(copy->transform().position(), glm::vec3(4, 0, 0));  // the pose given
    EXPECT_EQ(copy->transform().localScale(), glm::vec3(2));
    GameObject* label = copy->findChild("Label");
    GameObject* icon = copy->findChild("Icon");
    ASSERT_TRUE(label && icon);
    EXPECT_EQ(label->transform().localPosition(), glm::vec3(1, 0, 0));
    EXPECT_FALSE(label->getComponent<Counter>()->enabled());

    auto* e = copy->getComponent<Everything>();
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->count, 7);
    // The setter puts "set:" in front. Feeding it the stored text "set:Boss" would give
    // "set:set:Boss", so the copy starts from the authored "Boss".
    EXPECT_EQ(e->title, "set:Boss");  // a setter without a getter: the authored value again
    EXPECT_EQ(e->target.get(), label);
    EXPECT_EQ(e->counter.get(), icon->getComponent<Counter>());
    ASSERT_EQ(e->others.size(), 2u);
    EXPECT_EQ(e->others[0].get(), copy);
    EXPECT_EQ(e->others[1].get(), menu);  // outside the original: unchanged
    EXPECT_EQ(label->getComponent<Counter>()->partner.get(), icon->getComponent<Counter>());
    EXPECT_EQ(icon->getComponent<Counter>()->partner.get(), menu->getComponent<Counter>());
    const auto& click = e->bindings.on(plat::WidgetEvent::Click);
    ASSERT_EQ(click.size(), 2u);
    EXPECT_EQ(click[0].target.get(), label);
    EXPECT_EQ(click[1].target.get(), menu);
    // Arguments are led to the copy on their own account: this binding still targets Menu outside,
    // but its argument is now the copied icon.
    EXPECT_EQ(std::get<plat::Ref<GameObject>>(click[1].argument).get(), icon);

    // The original is untouched, and a copy of the copy is a copy too.
    EXPECT_EQ(original->target.get(), row->findChild("Label"));
    GameObject* again = engine().instantiate(*copy, {}, glm::quat(1, 0, 0, 0));
    ASSERT_NE(again, nullptr);
    // The authored "Boss" travels with the first copy, so a second generation gains no extra
    // prefix.
    EXPECT_EQ(again->getComponent<Everything>()->title, "set:Boss");
    EXPECT_EQ(again->getComponent<Everything>()->target.get(), again->findChild("Label"));

    // Inactive like its template: it wakes when shown.
    EXPECT_TRUE(awakes().empty()) << awakes().at(0);
    // The copy and its parent List are both active from here on. The original Row and the second
    // copy stay inactive, so just one Waker reports.
    copy->setActive(true);
    parent->setActive(true);
    EXPECT_EQ(awakes(), std::vector<std::string>{"awake icon -> -"});
}

// Here the copy becomes a child of the object it is made from. Copying must not follow the new
// child, or it would meet itself among the children.
TEST_F(CopyTest, ACopyUnderItsOwnOriginalLeavesOutItselfUnregisteredTypesAndTheDestroyed) {
    struct Unlisted : plat::Component {};
    row->findChild("Icon")->addComponent<Unlisted>();
    // Label is still among Row's children while its destruction is pending, so the copy has to
    // pass over it.
    engine().destroy(row->findChild("Label"));  // pending until the frame ends
    // Counted after destroy() and within the same frame, so the pending Label does not change the
    // difference: two new objects, Row and Icon.
    size_t before = engine().objectCount();
    GameObject* copy = engine().instantiate(*row, {}, glm::quat(1, 0, 0, 0), row);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->parent(), row);
    EXPECT_EQ(engine().objectCount(), before + 2);  // the row and its icon
    EXPECT_EQ(copy->findChild("Label"), nullptr);
    EXPECT_EQ(copy->children().size(), 1u);
    EXPECT_EQ(copy->findChild("Icon")->getComponent<Unlisted>(), nullptr);
    // The two are Counter and Waker; Unlisted is dropped with a warning while the rest of Icon is
    // copied.
    EXPECT_EQ(copy->findChild("Icon")->components().size(), 2u);
    EXPECT_TRUE(log().contains("not a registered component type; left out of the copy"));
}

}  // namespace
