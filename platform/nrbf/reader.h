#pragma once
// Reads one MS-NRBF object graph into a value tree. Nothing named by the stream is ever
// looked up or created: the result is only Values. Malformed input, a stream over the
// limits, a dangling reference, a cycle or (with a schema) a class the caller does not know
// gives one error line and no tree.
//
// The objects of one read are carved from a few large blocks, freed together when the last
// of those objects goes: keep what you need of a tree by converting it, not by holding on
// to one small piece of a large file.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/nrbf/value.h"

namespace plat::nrbf {

struct Limits {
    size_t maxFileBytes = 64u << 20;
    uint32_t maxArrayLength = 1'048'576;  // entries of one array
    uint32_t maxStringBytes = 1u << 20;   // UTF-8 bytes of one string
    uint32_t maxDepth = 32;               // nested objects from the root (the root is 1)
    // Entries of all arrays together. Runs of nulls take a few bytes for any number of
    // entries, so without this a small file could claim gigabytes of null slots.
    size_t maxTotalArrayEntries = 4 * 1'048'576;
};

struct ReadOptions {
    // With a schema every class record must name a class of the schema (by library and
    // name) with the schema's members, in its order and with its types; the instances then
    // share the schema's layouts. A member missing from the record reads as its default
    // (a zero primitive, null, or a struct of defaults) with a warning. Without a schema any
    // class is read into a layout of its own.
    const Schema* schema = nullptr;
    Limits limits;
};

struct ReadResult {
    Value root;                         // Null on error
    std::string error;                  // one line; empty on success
    std::vector<std::string> warnings;  // for the caller's log

    bool ok() const { return error.empty(); }
};

ReadResult read(std::span<const uint8_t> bytes, const ReadOptions& options = {});
inline ReadResult read(std::string_view bytes, const ReadOptions& options = {}) {
    return read(std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()), options);
}

}  // namespace plat::nrbf
