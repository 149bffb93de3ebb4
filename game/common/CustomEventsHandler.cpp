/*
 * Raises the radio events for callers that know only the hub, by passing static calls on to the
 * per-device events. Emotes have no such call, so their event is invoked directly. Subscribing has
 * to wait until awake has run, because awake empties all five events.
 */
#include "game/common/CustomEventsHandler.h"

#include "platform/core/registry.h"

plat::DeviceLocal<RadioEventHandler> CustomEventsHandler::OnToggleRadio;
plat::DeviceLocal<RadioEventHandler> CustomEventsHandler::OnRadioNext;
plat::DeviceLocal<RadioEventHandler> CustomEventsHandler::OnRadioPrevious;
plat::DeviceLocal<RadioSetHandler> CustomEventsHandler::OnRadioSet;
plat::DeviceLocal<EmotePlayHandler> CustomEventsHandler::OnEmotePlay;

void CustomEventsHandler::ToggleRadio() {
    OnToggleRadio->invoke();
}
void CustomEventsHandler::RadioNext() {
    OnRadioNext->invoke();
}
void CustomEventsHandler::RadioPrevious() {
    OnRadioPrevious->invoke();
}
void CustomEventsHandler::RadioSet(bool on) {
    OnRadioSet->invoke(on);
}

// The events are static and outlive the component, so creating a second hub also drops the
// subscriptions made since the first.
void CustomEventsHandler::awake() {
    OnToggleRadio->clear();
    OnRadioNext->clear();
    OnRadioPrevious->clear();
    OnRadioSet->clear();
    OnEmotePlay->clear();
}

PLAT_COMPONENT(CustomEventsHandler) {
    type.operation("ToggleRadio", &CustomEventsHandler::ToggleRadio)
        .operation("RadioNext", &CustomEventsHandler::RadioNext)
        .operation("RadioPrevious", &CustomEventsHandler::RadioPrevious)
        .operation("RadioSet", &CustomEventsHandler::RadioSet);
}
