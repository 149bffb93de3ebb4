/*
 * Plays a playlist on the body's audio source and keeps the other copies in step with the owner.
 * On the owner, hub events lead to TurnRadioOn, directly or through playSong, and it changes the
 * source first and then sends the new state as one byte. On the other copies SyncRadio decodes
 * that byte and applies it to their own source.
 */
#include "game/items/RadioPlayer.h"

#include <string>

#include "game/common/CustomEventsHandler.h"
#include "game/items/InventoryManager.h"
#include "game/items/Item.h"
#include "platform/core/log.h"
#include "platform/core/registry.h"
#include "platform/net/rpc.h"

void RadioPlayer::awake() {
    audioSource = plat::Ref<plat::media::AudioSource>(getComponent<plat::media::AudioSource>());
    if (!pv) pv = plat::Ref<plat::net::NetworkView>(getComponent<plat::net::NetworkView>());
    if (!audioSource) {
        plat::logWarning(describe() + ": audioSource: variable not assigned!");
        return;
    }
    // Loads the first song so that turning the radio on before any skip has a clip to play; it
    // matches the initial songIndex of 0.
    if (hasSongs()) audioSource->setClip(songs[0]);
}

void RadioPlayer::start() {
    // Only the owner listens to the hub, so a radio event on this client does not drive other
    // players' bodies.
    if (!isMine()) return;
    if (InventoryManager* inventory = InventoryManager::instance->get())
        inventory->OnItemDropped.subscribe(this, &RadioPlayer::HandleItemDropped);
    CustomEventsHandler::OnRadioNext->subscribe(this, &RadioPlayer::NextSong);
    CustomEventsHandler::OnRadioPrevious->subscribe(this, &RadioPlayer::PreviousSong);
    CustomEventsHandler::OnRadioSet->subscribe(this, &RadioPlayer::TurnRadioOn);
    CustomEventsHandler::OnToggleRadio->subscribe(this, &RadioPlayer::ToggleRadio);
}

bool RadioPlayer::isMine() const {
    return pv && pv->isMine();
}

bool RadioPlayer::hasSongs() const {
    if (!songs.empty()) return true;
    plat::logWarning(describe() + ": songs: variable not assigned!");
    return false;
}

void RadioPlayer::SendRadioState() {
    // Off is 0 and songs count from 1, so song 0 is sent as 1. The last index that fits the byte
    // is 254, sent as 255; index 255 would need 256 and is not sent.
    const int state = isOn ? songIndex + 1 : 0;
    if (state > 255) {
        plat::logWarning(describe() + ": song " + std::to_string(songIndex) + " has no state");
        return;
    }
    if (pv)
        pv->rpc("SyncRadio", plat::net::RpcTarget::Others,
                {plat::Value::byte(static_cast<uint8_t>(state))});
}

void RadioPlayer::TurnRadioOn(bool on) {
    plat::media::AudioSource* source = audioSource.get();
    if (!source || !hasSongs()) return;
    // The source is enabled before it plays: a disabled source would not start.
    if (on) {
        source->setEnabled(true);
        source->play();
    } else {
        source->stop();
        source->setEnabled(false);
    }
    isOn = on;
    SendRadioState();
}

void RadioPlayer::ToggleRadio() {
    TurnRadioOn(!isOn);
}

// The clip is set before TurnRadioOn so that play starts the new song. Skipping while the radio is
// off therefore also turns it on.
void RadioPlayer::playSong(int index) {
    songIndex = index;
    if (audioSource) audioSource->setClip(songs[size_t(songIndex)]);
    TurnRadioOn(true);
}

void RadioPlayer::NextSong() {
    if (!hasSongs()) return;
    const int count = static_cast<int>(songs.size());
    playSong((songIndex + 1) % count);
}

void RadioPlayer::PreviousSong() {
    if (!hasSongs()) return;
    const int count = static_cast<int>(songs.size());
    // Wraps at the front: with 4 songs, index 0 goes to 3.
    playSong(songIndex - 1 < 0 ? count - 1 : songIndex - 1);
}

void RadioPlayer::HandleItemDropped(ItemInstancePtr item) {
    if (item && dynamic_cast<const RadioItem*>(item->item.get())) TurnRadioOn(false);
}

void RadioPlayer::SyncRadio(uint8_t state) {
    plat::media::AudioSource* source = audioSource.get();
    if (!source || !hasSongs()) return;
    if (state == 0) {
        source->stop();
        isOn = false;
        source->setEnabled(false);
        return;
    }
    // State 0 has returned above, so state - 1 cannot go below zero, and hasSongs rules out a
    // modulo by zero. With 3 songs, state 5 gives 4 % 3, song 1.
    source->setClip(songs[size_t(state - 1) % songs.size()]);
    source->setEnabled(true);
    source->play();
    isOn = true;
}

PLAT_COMPONENT(RadioPlayer) {
    type.field("songs", &RadioPlayer::songs).field("pv", &RadioPlayer::pv);
    plat::net::rpcHandlers(type).on("SyncRadio", &RadioPlayer::SyncRadio,
                                    plat::net::RpcRule::owner());
}
