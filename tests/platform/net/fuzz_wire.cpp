// libFuzzer target for the wire decoder: any bytes either decode or are refused; whatever
// decodes must encode and decode again to the same bytes.

#include <cstdint>
#include <cstdlib>
#include <span>

#include "platform/net/wire.h"

namespace {

template <class Message, class Decode>
void roundTrip(std::span<const uint8_t> bytes, Decode decode) {
    std::optional<Message> first = decode(bytes, nullptr);
    if (!first) return;
    plat::net::Bytes written = plat::net::encode(*first);
    std::optional<Message> again = decode(written, nullptr);
    if (!again) std::abort();
    if (plat::net::encode(*again) != written) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::span<const uint8_t> bytes(data, size);
    roundTrip<plat::net::UpMessage>(bytes, plat::net::decodeUp);
    roundTrip<plat::net::DownMessage>(bytes, plat::net::decodeDown);
    return 0;
}
