// libFuzzer target for the record readers. Whatever reads as a record must write, and what
// was written must read again to a record that writes the same bytes.

#include <cstdint>
#include <cstdlib>
#include <span>

#include "game/cosmetics/CosmeticsData.h"
#include "game/save/PlayerAccountData.h"
#include "game/save/SaveData.h"

namespace {

template <class Record>
void roundTrip(std::span<const uint8_t> bytes) {
    Decoded<Record> first = decodeRecord<Record>(bytes);
    if (!first.ok()) return;
    Encoded written = encodeRecord(*first.record);
    if (!written.ok()) std::abort();
    Decoded<Record> again = decodeRecord<Record>(written.bytes);
    if (!again.ok()) std::abort();
    Encoded rewritten = encodeRecord(*again.record);
    if (!rewritten.ok() || rewritten.bytes != written.bytes) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::span<const uint8_t> bytes(data, size);
    roundTrip<SaveData>(bytes);
    roundTrip<PlayerAccountData>(bytes);
    roundTrip<cosmetics::CosmeticsData>(bytes);
    return 0;
}
