#pragma once
// The static event hub between on-screen controls, items and the local player's radio and
// emote players. Placed once in the map scene: its creation empties every event, so
// subscribers left from an earlier scene are dropped and only those that subscribe when they
// start (after the hub exists) hear anything. Subscribers add and remove themselves on the
// events directly, e.g. `CustomEventsHandler::OnRadioNext->subscribe(this, &Radio::next)`;
// a subscription tied to a component ends with it.

#include "platform/core/component.h"
#include "platform/core/device.h"
#include "platform/core/event.h"

using RadioEventHandler = plat::Event<>;
using RadioSetHandler = plat::Event<bool>;
using EmotePlayHandler = plat::Event<int>;  // the emote's animator id

class CustomEventsHandler : public plat::Component {
  public:
    static plat::DeviceLocal<RadioEventHandler> OnToggleRadio;
    static plat::DeviceLocal<RadioEventHandler> OnRadioNext;
    static plat::DeviceLocal<RadioEventHandler> OnRadioPrevious;
    static plat::DeviceLocal<RadioSetHandler> OnRadioSet;
    // Emote buttons invoke it with their emote's id; the local emote player subscribes.
    static plat::DeviceLocal<EmotePlayHandler> OnEmotePlay;

    // Raisers (the radio item calls RadioNext; the others are on-screen buttons). Each does
    // nothing without subscribers.
    static void ToggleRadio();
    static void RadioNext();
    static void RadioPrevious();
    static void RadioSet(bool on);

    void awake() override;
};
