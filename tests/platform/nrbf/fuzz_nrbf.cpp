// libFuzzer target for the reader. Whatever it reads must write back, and the written bytes
// must read again and write to the same bytes.

#include <cstdint>
#include <cstdlib>
#include <span>

#include "platform/nrbf/reader.h"
#include "platform/nrbf/writer.h"
#include "tests/platform/nrbf/save_layouts.h"

namespace {

void roundTrip(const plat::nrbf::ReadResult& first) {
    if (!first.ok()) return;
    plat::nrbf::WriteResult written = plat::nrbf::write(first.root);
    if (!written.ok()) std::abort();
    plat::nrbf::ReadResult again = plat::nrbf::read(written.bytes);
    if (!again.ok()) std::abort();
    plat::nrbf::WriteResult rewritten = plat::nrbf::write(again.root);
    if (!rewritten.ok() || rewritten.bytes != written.bytes) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const nrbf_test::SaveLayouts layouts = nrbf_test::saveLayouts();
    std::span<const uint8_t> bytes(data, size);
    roundTrip(plat::nrbf::read(bytes));
    plat::nrbf::ReadOptions options;
    options.schema = &layouts.schema;
    roundTrip(plat::nrbf::read(bytes, options));
    return 0;
}
