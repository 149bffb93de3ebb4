// libFuzzer target for the record readers. Whatever reads as a record must write, and what
// was written must read again to a record that writes the same bytes. A world that the direct
// reading takes must read the general way too, without a warning, to the same records, shared
// alike.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <string>

#include "game/cosmetics/CosmeticsData.h"
#include "game/save/PlayerAccountData.h"
#include "game/save/SaveData.h"
#include "tests/game/save/records_compare.h"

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

// The direct reading declines the bytes, or gives what the general way gives: no error, no
// warning, and records that write the same bytes and share the same objects (the encoder
// merges equal strings, so the bytes alone cannot tell which texts are one object).
void directAsGeneral(std::span<const uint8_t> bytes) {
    std::shared_ptr<SaveData> direct = SaveData::decodeDirect(bytes, SaveFormat::get());
    if (!direct) return;
    Decoded<SaveData> general = decodeGraph<SaveData>(bytes);
    if (!general.ok() || !general.warnings.empty()) std::abort();
    std::string difference = save_test::recordsDiffer(*direct, *general.record);
    if (!difference.empty()) {
        std::fprintf(stderr, "direct and general records differ: %s\n", difference.c_str());
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::span<const uint8_t> bytes(data, size);
    directAsGeneral(bytes);
    roundTrip<SaveData>(bytes);
    roundTrip<PlayerAccountData>(bytes);
    roundTrip<cosmetics::CosmeticsData>(bytes);
    return 0;
}
