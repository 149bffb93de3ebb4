// Widget bindings: constant and dynamic arguments, authored bindings, and what is skipped.

#include "tests/platform/core/data/data_fixture.h"

using namespace datatest;
using plat::Binding;
using plat::GameObject;
using plat::Value;
using plat::WidgetEvent;

namespace {

using Calls = std::vector<std::string>;

// Gives each test a Target that carries a Counter and an Other that has none. Counter records its
// calls as text, so a test builds bindings with to() or dynamic(), runs them through raise() or
// invoke(), and compares the recorded list with the expected one.
class BindingTest : public DataTest {
  protected:
    // The DataTest constructor has already run here, so the registry is in place before the first
    // component is added.
    BindingTest() {
        target = engine().createObject("Target");
        counter = target->addComponent<Counter>();
        other = engine().createObject("Other");
    }
    // Builds a constant binding: the argument is fixed now and the final false marks it as not
    // dynamic. Leaving arg out suits operations without a parameter.
    Binding to(std::string op, plat::OperationArg arg = {}) {
        return Binding{target, "Counter", std::move(op), std::move(arg), false};
    }
    // Carries no argument of its own; the value handed to invoke() takes its place.
    Binding dynamic(std::string op) { return Binding{target, "Counter", std::move(op), {}, true}; }

    GameObject* target;
    Counter* counter;
    GameObject* other;
};

TEST_F(BindingTest, ConstantArgumentsOfEveryKindReachTheOperationInListOrder) {
    plat::WidgetBindings b;
    b.add(WidgetEvent::Click, to("Reset"));
    b.add(WidgetEvent::Click, to("Toggle", true));
    b.add(WidgetEvent::Click, to("Add", 3));
    b.add(WidgetEvent::Click, to("Scale", 1.5f));
    b.add(WidgetEvent::Click, to("Say", std::string("hi")));
    b.add(WidgetEvent::Click, to("Point", plat::Ref<GameObject>(other)));
    b.add(WidgetEvent::Click, to("Point", plat::Ref<GameObject>()));
    // Bound to another event, so raising Click must not run it: no add:99 shows up below.
    b.add(WidgetEvent::Select, to("Add", 99));
    b.raise(WidgetEvent::Click, Value(7));  // constants ignore the widget's value
    EXPECT_EQ(counter->calls, (Calls{"reset", "toggle:true", "add:3", "scale:1.500000", "say:hi",
                                     "point:Other", "point:null"}));
    EXPECT_EQ(log().count(plat::LogKind::Warning), 0u);
}

TEST_F(BindingTest, DynamicBindingsPassTheWidgetsValue) {
    EXPECT_TRUE(plat::invoke(dynamic("Scale"), Value(0.25f)));
    // The conversion goes one way. The int 4 becomes 4.0 for Scale, but 2.5f is refused for Add
    // further down instead of being cut to 2.
    EXPECT_TRUE(plat::invoke(dynamic("Scale"), Value(4)));  // an int serves for a float
    EXPECT_TRUE(plat::invoke(dynamic("Toggle"), Value(false)));
    EXPECT_TRUE(plat::invoke(dynamic("Say"), Value("typed")));
    // A byte also serves for an int parameter.
    EXPECT_TRUE(plat::invoke(dynamic("Add"), Value::byte(9)));
    EXPECT_TRUE(plat::invoke(dynamic("Reset"), Value(1)));  // no parameter: the value is dropped
    // A refused value returns false, makes no call and leaves one warning, which is why calls
    // holds six entries for eight invocations.
    EXPECT_FALSE(plat::invoke(dynamic("Add"), Value(2.5f)));
    EXPECT_FALSE(plat::invoke(dynamic("Say"), Value()));
    EXPECT_EQ(counter->calls, (Calls{"scale:0.250000", "scale:4.000000", "toggle:false",
                                     "say:typed", "add:9", "reset"}));
    EXPECT_EQ(messages(plat::LogKind::Warning),
              (Calls{"binding Counter.Add: the widget's value 2.5f is not an int",
                     "binding Counter.Say: the widget's value null is not a string"}));
}

TEST_F(BindingTest, AMissingTargetComponentOrOperationIsLoggedAndSkipped) {
    GameObject* gone = engine().createObject("Gone");
    gone->addComponent<Counter>();
    plat::WidgetBindings b;
    // The binding is added while its target still exists; the target is looked at when the event
    // is raised.
    b.add(WidgetEvent::Click, Binding{gone, "Counter", "Add", 1, false});
    b.add(WidgetEvent::Click, Binding{other, "Counter", "Add", 2, false});
    b.add(WidgetEvent::Click, to("Explode"));
    // add() takes an argument of the wrong type without complaint. The mismatch shows up as a
    // warning on raise.
    b.add(WidgetEvent::Click, to("Add", std::string("three")));
    b.add(WidgetEvent::Click, to("Add", 4));
    // Destroyed at once and not at the end of the frame, so the target is already missing when
    // Click is raised.
    engine().destroyImmediate(gone);
    b.raise(WidgetEvent::Click);
    // The four bindings before this one fail, each for its own reason, and none of them stops the
    // last.
    EXPECT_EQ(counter->calls, (Calls{"add:4"}));
    EXPECT_EQ(messages(plat::LogKind::Warning),
              (Calls{
                  "binding Counter.Add: the target object is missing",
                  "binding Counter.Add: Other has no Counter",
                  "binding Counter.Explode: Counter has no such operation",
                  "binding Counter.Add: expected an int argument, got a string",
              }));
}

TEST_F(BindingTest, AThrowingOperationIsCaughtAndTheNextBindingStillRuns) {
    plat::WidgetBindings b;
    b.add(WidgetEvent::PointerDown, to("Fail"));
    b.add(WidgetEvent::PointerDown, to("Reset"));
    b.raise(WidgetEvent::PointerDown);
    EXPECT_EQ(counter->calls, (Calls{"reset"}));
    auto& recent = log().recent();
    // The recent log can hold entries of other kinds too, so the exception is searched for by kind
    // and not taken by position.
    auto e = std::find_if(recent.begin(), recent.end(),
                          [](auto& x) { return x.kind == plat::LogKind::Exception; });
    ASSERT_NE(e, recent.end());
    EXPECT_EQ(e->message, "the operation failed");
    // The stack text is put together from the object's path, the component name and the operation.
    EXPECT_EQ(e->stack, "Target/Counter.Fail");
    EXPECT_EQ(log().count(plat::LogKind::Exception), 1u);
}

TEST_F(BindingTest, StaticOperationsAreCalledThroughThePlacedComponent) {
    plat::WidgetBindings b;
    b.add(WidgetEvent::Click, to("Chime"));
    b.add(WidgetEvent::Click, to("Ring", 4));
    b.raise(WidgetEvent::Click);
    EXPECT_TRUE(plat::invoke(dynamic("Ring"), Value(9)));
    EXPECT_FALSE(plat::invoke(dynamic("Ring"), Value("nine")));
    // Static operations record in a list of their own, so the component's calls stay empty. The
    // refused "nine" leaves no entry.
    EXPECT_EQ(Counter::staticCalls.get(), (Calls{"chime", "ring:4", "ring:9"}));
    EXPECT_TRUE(counter->calls.empty());
}

TEST_F(BindingTest, OperationsAreFoundThroughBaseTypeNames) {
    GameObject* o = engine().createObject("Motor");
    auto* motor = o->addComponent<Engine>();
    // The component was added as Engine, the test type and not plat::Engine, yet the binding names
    // its base Machine and still finds it.
    EXPECT_TRUE(plat::invoke(Binding{o, "Machine", "Boost", {}, false}));
    EXPECT_EQ(motor->power, 1);
}

TEST_F(BindingTest, AuthoredBindingsCallTheirTargetsInTheLoadedScene) {
    ASSERT_TRUE(engine().loadScene("Links"));
    auto* hub = engine().findById(1)->getComponent<Everything>();
    auto* left = engine().find("World/Left")->getComponent<Counter>();
    auto* right = engine().find("World/Right")->getComponent<Counter>();
    hub->bindings.raise(WidgetEvent::Click);
    // This binding is dynamic: the 0.5 raised here arrives at Right as scale:0.500000.
    hub->bindings.raise(WidgetEvent::ValueChanged, Value(0.5f));
    hub->bindings.raise(WidgetEvent::AdReward);  // nothing bound
    EXPECT_EQ(left->calls, (Calls{"add:3"}));
    EXPECT_EQ(right->calls, (Calls{"point:Hub", "scale:0.500000"}));
}

TEST(WidgetEvents, NamesRoundTrip) {
    // The cast relies on the events being numbered from 0 to kWidgetEventCount - 1 without gaps.
    for (size_t i = 0; i < plat::kWidgetEventCount; ++i) {
        auto e = static_cast<WidgetEvent>(i);
        // The lookup returns an optional, so a name that is not recognised compares unequal and
        // fails here too.
        EXPECT_EQ(plat::widgetEventFromName(plat::widgetEventName(e)), e);
    }
    EXPECT_EQ(plat::widgetEventName(WidgetEvent::EndEdit), "endEdit");
    EXPECT_EQ(plat::widgetEventFromName("hover"), std::nullopt);
}

}  // namespace
