/*
 * Checks when the value widgets and a button notify, and what they hold afterwards.
 * WidgetRules::make() builds a canvas of widgets whose listeners append one line per event to a
 * shared log. The first two tests drive those widgets from code and compare the whole log, so the
 * number and the order of events both count. They clear the log after make(), which keeps anything
 * raised while building out of the result. The button test counts clicks instead, through both the
 * event system's click() and a simulated touch.
 */
#include <functional>
#include <sstream>

#include "platform/ui/button.h"
#include "platform/ui/dropdown.h"
#include "platform/ui/input_field.h"
#include "platform/ui/slider.h"
#include "platform/ui/toggle.h"
#include "platform/ui/toggle_group.h"
#include "tests/platform/ui/test_types.h"
#include "tests/platform/ui/ui_fixture.h"

using namespace plat::ui;

namespace {

using Log = std::vector<std::string>;

// One of each value widget, every change event written into `log`.
struct Widgets {
    Slider* slider;
    Toggle* toggle;
    Toggle* other;  // shares a group with `toggle`
    Dropdown* dropdown;
    Text* caption;
    InputField* field;
};

struct WidgetRules : test::UiFixture {
    Log log;

    // Each call adds another canvas and set of widgets to the same device and removes nothing, so
    // names repeat after the first call. Reach the widgets through the returned pointers, not by
    // name.
    Widgets make() {
        plat::GameObject* root = canvas("Canvas");
        Widgets w{};
        w.slider = rect("Slider", root, {0, 0}, {200, 20})->addComponent<Slider>();
        // Set before the listener is added, so it cannot show up in the log. The clamping cases
        // rely on this upper end.
        w.slider->setMaxValue(10.0f);
        w.slider->onValueChanged.addListener([this](float v) {
            // A stream prints 4.5 as "4.5" and 10 as "10", where std::to_string would give
            // "4.500000" and "10.000000".
            std::ostringstream s;
            s << "slider:" << v;
            log.push_back(s.str());
        });
        auto* group = rect("Group", root, {0, 100}, {100, 200})->addComponent<ToggleGroup>();
        w.toggle = rect("Toggle", root, {0, 100}, {50, 150})->addComponent<Toggle>();
        w.other = rect("Other", root, {50, 100}, {100, 150})->addComponent<Toggle>();
        w.toggle->onValueChanged.addListener(
            [this](bool on) { log.push_back(std::string("toggle:") + (on ? "on" : "off")); });
        w.other->onValueChanged.addListener(
            [this](bool on) { log.push_back(std::string("other:") + (on ? "on" : "off")); });
        // Only this toggle joins the group here. The other stays outside, so its plain on and off
        // cases run without group rules; the group case adds it itself.
        w.other->setGroup(group);
        w.dropdown = rect("Dropdown", root, {0, 300}, {200, 340})->addComponent<Dropdown>();
        w.caption =
            rect("Caption", &w.dropdown->gameObject(), {0, 0}, {200, 40})->addComponent<Text>();
        w.dropdown->captionText = w.caption;
        w.dropdown->addOptions({"Low", "Medium", "High"});
        w.dropdown->onValueChanged.addListener(
            [this](int i) { log.push_back("dropdown:" + std::to_string(i)); });
        w.field = rect("Field", root, {0, 400}, {300, 440})->addComponent<InputField>();
        w.field->setCharacterLimit(5);
        w.field->onValueChanged.addListener(
            [this](const std::string& t) { log.push_back("field:" + t); });
        w.field->onEndEdit.addListener([this](const std::string& t) { log.push_back("end:" + t); });
        return w;
    }
};

TEST_F(WidgetRules, ValuesSetFromCodeNotifyOnlyWhenTheyChange) {
    using Read = std::function<std::string(Widgets&)>;
    Read slider = [](Widgets& w) {
        std::ostringstream s;
        s << w.slider->value();
        return s.str();
    };
    Read toggles = [](Widgets& w) {
        return std::string(w.toggle->isOn() ? "on" : "off") + "/" +
               (w.other->isOn() ? "on" : "off");
    };
    // Joins the index and the caption, so a case also fails when the value moves but the displayed
    // text does not follow.
    Read dropdown = [](Widgets& w) {
        return std::to_string(w.dropdown->value()) + " " + w.caption->text;
    };
    Read field = [](Widgets& w) { return w.field->text(); };
    // One row of the table: act runs on fresh widgets, events is the exact log expected, and state
    // is what read must return at the end.
    struct Case {
        const char* what;
        std::function<void(Widgets&)> act;
        Log events;
        Read read;
        std::string state;
    };
    const std::string e = "h\xc3\xa9";  // "he" with an acute accent: 2 code points, 3 bytes
    std::vector<Case> cases = {
        {"slider set", [](Widgets& w) { w.slider->setValue(4.5f); }, {"slider:4.5"}, slider, "4.5"},
        {"slider clamps above",
         [](Widgets& w) { w.slider->setValue(15.0f); },
         {"slider:10"},
         slider,
         "10"},
        {"slider clamps below",
         [](Widgets& w) {
             // Moves off the lower end first, so that clamping -2 to 0 is a real change and has to
             // notify.
             w.slider->setValue(3.0f);
             w.slider->setValue(-2.0f);
         },
         {"slider:3", "slider:0"},
         slider,
         "0"},
        {"slider unchanged",
         [](Widgets& w) {
             w.slider->setValue(2.0f);
             w.slider->setValue(2.0f);
         },
         {"slider:2"},
         slider,
         "2"},
        {"slider clamped to the same",
         [](Widgets& w) {
             w.slider->setValue(10.0f);
             // 99 clamps to 10, which the slider already holds. The comparison has to come after
             // the clamp, or a second event would appear.
             w.slider->setValue(99.0f);
         },
         {"slider:10"},
         slider,
         "10"},
        {"slider without notify",
         [](Widgets& w) { w.slider->setValueWithoutNotify(7.0f); },
         {},
         slider,
         "7"},
        {"slider whole numbers round half to even",
         [](Widgets& w) {
             // Both inputs are exact ties: 2.5 goes down to 2 and 3.5 goes up to 4. Rounding
             // halves upward would give 3 for the first.
             w.slider->setWholeNumbers(true);
             w.slider->setValue(2.5f);
             w.slider->setValue(3.5f);
         },
         {"slider:2", "slider:4"},
         slider,
         "4"},
        {"slider refuses NaN",
         [](Widgets& w) {
             w.slider->setValue(1.0f);
             // NaN compares unequal to everything, so a bare "differs from the old value" test
             // would let it through and notify.
             w.slider->setValue(NAN);
         },
         {"slider:1"},
         slider,
         "1"},
        {"slider new maximum moves the value",
         [](Widgets& w) {
             // Set silently, so the one event logged comes from the new maximum pulling 8 down to
             // 5.
             w.slider->setValueWithoutNotify(8.0f);
             w.slider->setMaxValue(5.0f);
         },
         {"slider:5"},
         slider,
         "5"},
        {"toggle on",
         [](Widgets& w) {
             w.toggle->setIsOn(true);
             w.toggle->setIsOn(true);
         },
         {"toggle:on"},
         toggles,
         "on/off"},
        {"toggle without notify",
         [](Widgets& w) { w.toggle->setIsOnWithoutNotify(true); },
         {},
         toggles,
         "on/off"},
        {"toggle group keeps one on",
         [](Widgets& w) {
             w.toggle->setGroup(w.other->group());
             // Switching the second toggle on must first switch this one off, hence "other:off"
             // before "toggle:on" in the log. The last call is refused and logs nothing.
             w.other->setIsOn(true);
             w.toggle->setIsOn(true);
             w.toggle->setIsOn(false);  // the last one on stays on
         },
         {"other:on", "other:off", "toggle:on"},
         toggles,
         "on/off"},
        {"dropdown clamps",
         [](Widgets& w) { w.dropdown->setValue(5); },
         {"dropdown:2"},
         dropdown,
         "2 High"},
        {"dropdown clamped to the same",
         [](Widgets& w) { w.dropdown->setValue(-3); },
         {},
         dropdown,
         "0 Low"},
        {"dropdown without notify",
         [](Widgets& w) { w.dropdown->setValueWithoutNotify(1); },
         {},
         dropdown,
         "1 Medium"},
        {"dropdown shows a clamped index after new options",
         [](Widgets& w) {
             w.dropdown->setValue(2);
             // The list shrinks from three options to one. The index stays 2 and no event is
             // raised; only the caption falls back to the last option there is.
             w.dropdown->setOptions({{"Only", ""}});
         },
         {"dropdown:2"},
         dropdown,
         "2 Only"},
        {"dropdown cleared",
         [](Widgets& w) {
             w.dropdown->setValue(1);
             // Clearing puts the index back to 0 and empties the caption without an event. Setting
             // 1 on the empty list then changes nothing either.
             w.dropdown->clearOptions();
             w.dropdown->setValue(1);
         },
         {"dropdown:1"},
         dropdown,
         "0 "},
        {"field cut to its limit",
         [](Widgets& w) { w.field->setText("abcdefg"); },
         {"field:abcde"},
         field,
         "abcde"},
        {"field unchanged",
         [](Widgets& w) {
             w.field->setText("abcde");
             // Cut to five characters this equals the present text, so it must not notify again.
             w.field->setText("abcdefgh");
         },
         {"field:abcde"},
         field,
         "abcde"},
        {"field without notify",
         [](Widgets& w) { w.field->setTextWithoutNotify("hi"); },
         {},
         field,
         "hi"},
        {"field limit counts code points",
         [e](Widgets& w) {
             w.field->activateInputField();
             // Typing notifies once per accepted code point. The "!" would be the sixth, so it is
             // dropped without an event. A limit counted in bytes would stop one letter earlier,
             // since the accented letter takes two.
             w.field->typeText(e + "llo!");
             w.field->submit();
         },
         {"field:h", "field:" + e, "field:" + e + "l", "field:" + e + "ll", "field:" + e + "llo",
          "end:" + e + "llo"},
         field,
         e + "llo"},
        {"field typing needs focus", [](Widgets& w) { w.field->typeText("abc"); }, {}, field, ""},
    };
    for (auto& c : cases) {
        // Adds the case's name to any failure message from this pass of the loop.
        SCOPED_TRACE(c.what);
        Widgets w = make();
        log.clear();
        c.act(w);
        EXPECT_EQ(log, c.events);
        EXPECT_EQ(c.read(w), c.state);
    }
}

TEST_F(WidgetRules, AuthoredBindingsRunFirstAndSurviveRemovingRunTimeListeners) {
    fx.device().setRegistry(uitest::registry());
    auto* target = engine().createObject("Target")->addComponent<uitest::Target>();
    // The target writes to the same log as the listeners, which makes the order between bindings
    // and listeners visible.
    target->journal = &log;
    Widgets w = make();
    // The last field selects the argument: true passes on the event's own value, false passes the
    // stored one. So the second binding logs "pick:7" although the dropdown was set to 1.
    plat::Binding dynamic{&target->gameObject(), "Target", "Level", {}, true};
    w.slider->bindings.add(plat::WidgetEvent::ValueChanged, dynamic);
    plat::Binding constant{&target->gameObject(), "Target", "Pick", int32_t{7}, false};
    w.dropdown->bindings.add(plat::WidgetEvent::ValueChanged, constant);

    log.clear();
    w.slider->setValue(3.0f);
    w.dropdown->setValue(1);
    EXPECT_EQ(log, (Log{"level:3.000000", "slider:3", "pick:7", "dropdown:1"}));

    // Removing the run-time listeners leaves the authored bindings.
    log.clear();
    w.slider->onValueChanged.removeAllListeners();
    w.slider->setValue(4.0f);
    // Expected to stay silent for bindings as well as for listeners.
    w.slider->setValueWithoutNotify(5.0f);
    EXPECT_EQ(log, (Log{"level:4.000000"}));

    // A listener tied to a destroyed owner is never called.
    plat::GameObject* owner = engine().createObject("Owner");
    w.slider->onValueChanged.addListener(owner, [this](float) { log.push_back("owned"); });
    engine().destroyImmediate(owner);
    log.clear();
    w.slider->setValue(6.0f);
    // The binding's line proves that the event was raised, so the missing "owned" is due to the
    // destroyed owner.
    EXPECT_EQ(log, (Log{"level:6.000000"}));
}

TEST_F(WidgetRules, ANonInteractableButtonIgnoresClicksButStillCoversWhatIsBehind) {
    plat::GameObject* root = canvas("Canvas");
    auto* behind = image("Behind", root, {0, 0}, {400, 400})->addComponent<Button>();
    plat::GameObject* front = image("Front", root, {100, 100}, {300, 300});
    auto* button = front->addComponent<Button>();
    int behindClicks = 0, clicks = 0;
    behind->onClick.addListener([&] { ++behindClicks; });
    button->onClick.addListener([&] { ++clicks; });

    EXPECT_TRUE(events().click(*front));
    EXPECT_EQ(clicks, 1);
    button->interactable = false;
    EXPECT_TRUE(events().click(*front));  // the press happens; the click does nothing
    // The point lies inside both rectangles, so a front button that let touches through would
    // raise behindClicks. Press and release get a frame each.
    input().touchDown(0, {200, 200});
    fx.step();
    input().touchUp(0);
    fx.step();
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(behindClicks, 0);

    // A disabled button component, an inactive object: nothing, and the driver says why.
    button->interactable = true;
    // With interactable back on, only the disabled component can explain why the count stays at 1.
    button->setEnabled(false);
    EXPECT_TRUE(events().click(*front));
    EXPECT_EQ(clicks, 1);
    front->setActive(false);
    plat::ui::DriveResult r = events().click(*front);
    EXPECT_FALSE(r);
    EXPECT_EQ(r.reason, "\"Front\" is not active");
}

}  // namespace
