#pragma once
// Writes a value tree as one MS-NRBF object graph, with the record shapes and the object id
// order of a standard .NET-style formatter: the root first, then every referenced object in
// the order it was first met; strings inline where first met; structs inline with negative
// ids; a class's first instance with its member types, later ones by class id; nulls in
// arrays as runs. A tree whose values do not fit their member types is refused.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/nrbf/value.h"

namespace plat::nrbf {

struct WriteResult {
    std::vector<uint8_t> bytes;
    std::string error;  // one line; empty on success

    bool ok() const { return error.empty(); }
};

// root must be an object (a class instance, an array or a string).
WriteResult write(const Value& root);

// The same into out, replacing its contents but reusing its capacity: a caller that saves
// again and again keeps one vector. Returns the error (out is then empty), or "".
std::string writeInto(const Value& root, std::vector<uint8_t>& out);

}  // namespace plat::nrbf
