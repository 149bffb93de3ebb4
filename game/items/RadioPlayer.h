#pragma once
// The radio of a player body: a playlist that every copy of the body plays from the body's
// own audio source. The owner drives it through the event hub's four radio events (the radio
// item's use, the info panel's radio controls and the HUD's buttons raise them) and tells the
// other copies every change as "SyncRadio", unbuffered: a client that joins later hears the
// radio only from its next change. Dropping a radio turns it off.
//
// Limits: without songs the radio does nothing. The other copies hold only what the last
// "SyncRadio" told them and never answer it.

#include <cstdint>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/media/audio_clip.h"
#include "platform/media/audio_source.h"
#include "platform/net/network_view.h"

#include "game/items/ItemInstance.h"

class RadioPlayer : public plat::Component {
  public:
    std::vector<plat::media::AudioClipPtr> songs;     // authored: the playlist
    plat::Ref<plat::media::AudioSource> audioSource;  // the body's source, taken at creation
    plat::Ref<plat::net::NetworkView> pv;             // authored: the body's network view
    bool isOn = false;
    int songIndex = 0;  // the owner's current song

    // Owner operations, the handlers of the hub's radio events.
    void NextSong();
    void PreviousSong();
    void TurnRadioOn(bool on);
    void ToggleRadio();
    void HandleItemDropped(ItemInstancePtr item);

    // Remote: 0 = off, n >= 1 = on with song n - 1 (modulo the playlist).
    void SyncRadio(uint8_t state);

    void awake() override;
    void start() override;

  private:
    bool isMine() const;
    bool hasSongs() const;
    void SendRadioState();
    void playSong(int index);
};
