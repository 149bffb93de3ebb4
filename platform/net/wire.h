#pragma once
// The wire format: each message is one msgpack array [type, fields...]. Values keep their
// exact kinds (bytes, vectors, quaternions and typed arrays travel as msgpack ext records;
// null strings and arrays keep their kind). Decoding checks everything against the limits
// of types.h and returns nothing, with a reason, for anything malformed.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/net/protocol.h"

namespace plat::net {

using Bytes = std::vector<uint8_t>;

Bytes encode(const UpMessage& message);
Bytes encode(const DownMessage& message);

// The size of a call as its receivers get it, stamped with its sender, from the size of the
// call as sent (`sentBytes`, an encoded up::Rpc): the two share the view id, the method and
// the arguments, so the sender checks the delivered form without encoding the call twice.
size_t deliveredRpcSize(size_t sentBytes, RpcTarget target, int32_t sender,
                        const std::string& senderNickname, bool senderIsMaster);

std::optional<UpMessage> decodeUp(std::span<const uint8_t> bytes, std::string* error = nullptr);
std::optional<DownMessage> decodeDown(std::span<const uint8_t> bytes, std::string* error = nullptr);

// A deep copy of a value: no array shared with the original.
Value deepCopy(const Value& value);

}  // namespace plat::net
