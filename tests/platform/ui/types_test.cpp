/*
 * Checks that widgets work through the registry: found by type name, filled in field by field as
 * from a file, and wired to operations by name. Each test starts with the shared test registry set
 * on the device. Authored values go in between beginConstruction() and endConstruction(), and the
 * results are read afterwards, when the widgets have settled them together.
 */
#include "platform/core/registry.h"
#include "platform/ui/button.h"
#include "platform/ui/dropdown.h"
#include "platform/ui/linear_layout_group.h"
#include "platform/ui/slider.h"
#include "platform/ui/text.h"
#include "platform/ui/toggle.h"
#include "tests/platform/ui/test_types.h"
#include "tests/platform/ui/ui_fixture.h"

using namespace plat::ui;

namespace {

// The argument's type decides what data holds, so callers spell out int64_t and std::string where
// a plain literal would have another type.
plat::FieldValue value(auto v) {
    plat::FieldValue f;
    f.data = v;
    return f;
}
plat::FieldValue list(std::initializer_list<plat::FieldValue> items) {
    plat::FieldValue f;
    f.data = plat::FieldValue::List(items);
    return f;
}

struct Registered : test::UiFixture {
    std::vector<std::string> journal;
    // Set before a test adds components, since author() needs their registeredType().
    void SetUp() override { fx.device().setRegistry(uitest::registry()); }
    // Sets authored fields by name, as a loader does before the component wakes.
    void author(plat::Component& c,
                const std::vector<std::pair<std::string, plat::FieldValue>>& fields) {
        // A failed ASSERT leaves author() but not the calling test, which goes on with its own
        // checks.
        const plat::ComponentType* type = c.registeredType();
        ASSERT_NE(type, nullptr);
        for (const auto& [name, v] : fields) {
            const plat::ComponentField* f = type->field(name);
            ASSERT_NE(f, nullptr) << name;
            f->set(c, v);
        }
    }
};

TEST_F(Registered, WidgetsAreFoundByTheirBasesAndTakeAuthoredStateQuietly) {
    const plat::Registry& r = *uitest::registry();
    ASSERT_NE(r.component("Button"), nullptr);
    EXPECT_TRUE(r.component("Button")->is("Selectable"));
    EXPECT_TRUE(r.component("Image")->is("Graphic"));
    EXPECT_NE(r.component("Slider")->field("interactable"), nullptr);  // inherited
    EXPECT_NE(r.component("Slider")->operation("SetValue"), nullptr);
    EXPECT_NE(r.component("VerticalLayoutGroup")->field("padding"), nullptr);

    plat::GameObject* root = canvas("Canvas");
    // Until endConstruction() the widgets may hold values that do not fit together yet, such as a
    // slider value above its maximum.
    engine().beginConstruction();
    auto* slider = rect("Slider", root, {0, 0}, {100, 10})->addComponent<Slider>();
    auto* dropdown = rect("Dropdown", root, {0, 20}, {100, 40})->addComponent<Dropdown>();
    auto* caption =
        rect("Caption", &dropdown->gameObject(), {0, 0}, {100, 20})->addComponent<Text>();
    auto* toggle = rect("Toggle", root, {0, 50}, {20, 70})->addComponent<Toggle>();
    auto* column = rect("List", root, {0, 100}, {100, 300})->addComponent<VerticalLayoutGroup>();
    // Counts the calls from all three widgets; loading state is not a user's change, so it has to
    // stay 0.
    int events = 0;
    slider->onValueChanged.addListener([&](float) { ++events; });
    dropdown->onValueChanged.addListener([&](int) { ++events; });
    toggle->onValueChanged.addListener([&](bool) { ++events; });
    // Field order in a file must not matter: the value comes before its range here.
    author(*slider,
           {{"value", value(15.0f)}, {"maxValue", value(10.0f)}, {"wholeNumbers", value(true)}});
    // Index 1 is set while there are no options for it to point at. It must survive until they
    // arrive and then fill the caption with the second one, "High".
    author(*dropdown, {{"value", value(int64_t{1})},
                       {"options", list({value(std::string("Low")), value(std::string("High"))})},
                       {"captionText", value(plat::Ref<plat::Component>(caption))}});
    author(*toggle, {{"isOn", value(true)}});
    author(*column, {{"padding", list({value(1.0f), value(2.0f), value(3.0f), value(4.0f)})},
                     {"spacing", value(5.0f)},
                     {"childAlignment", value(int64_t{4})}});
    engine().endConstruction();

    // 15 is brought down to the authored maximum of 10, although that came after the value.
    EXPECT_FLOAT_EQ(slider->value(), 10.0f);
    EXPECT_EQ(dropdown->value(), 1);
    EXPECT_EQ(caption->text, "High");
    EXPECT_TRUE(toggle->isOn());
    // The list's first entry is the left side and its third the top.
    EXPECT_FLOAT_EQ(column->padding.top, 3.0f);
    EXPECT_FLOAT_EQ(column->spacing, 5.0f);
    // The enum is authored as its number, here 4.
    EXPECT_EQ(column->childAlignment, TextAnchor::MiddleCenter);
    EXPECT_EQ(events, 0);

    // A padding of the wrong length is refused with a warning.
    size_t warnings = fx.device().log().count(plat::LogKind::Warning);
    author(*column, {{"padding", list({value(9.0f)})}});
    // The refusal is complete: left keeps the 1 from before and does not take the 9.
    EXPECT_FLOAT_EQ(column->padding.left, 1.0f);
    // Compared with the count taken just before, so earlier warnings do not matter.
    EXPECT_EQ(fx.device().log().count(plat::LogKind::Warning), warnings + 1);
}

TEST_F(Registered, AClickRunsTheButtonsBindingsInOrderEvenWhenOneFails) {
    auto* target = engine().createObject("Menu")->addComponent<uitest::Target>();
    // The bindings and the listener write to the same journal, so it shows their order relative to
    // each other.
    target->journal = &journal;
    plat::GameObject* root = canvas("Canvas");
    plat::GameObject* play = image("Play", root, {0, 0}, {100, 100});
    auto* button = play->addComponent<Button>();
    auto& onClick = button->bindings.on(plat::WidgetEvent::Click);
    // A binding names its object, the component type, the operation and the argument, so this one
    // calls name("Play").
    onClick.push_back({&target->gameObject(), "Target", "Name", std::string("Play"), false});
    // Target registers no such operation. It stands between two good bindings so that the journal
    // shows whether the run goes on after a failure.
    onClick.push_back({&target->gameObject(), "Target", "Missing", {}, false});
    onClick.push_back({&target->gameObject(), "Target", "Ping", {}, false});
    button->onClick.addListener([&] { journal.push_back("listener"); });

    // The click itself still counts as delivered.
    EXPECT_TRUE(events().click(*play));
    // The listener added in code comes after the authored bindings.
    EXPECT_EQ(journal, (std::vector<std::string>{"name:Play", "ping", "listener"}));
    EXPECT_TRUE(fx.device().log().contains("Target.Missing"));
}

}  // namespace
