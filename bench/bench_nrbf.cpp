// MS-NRBF encode and decode, in memory, of a world save shaped like a busy server's: 1,000
// player profiles with 30 item records each (27 in the inventory, 3 worn), every third record
// with a state array, definition ids shared from a catalogue of 40 strings.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "platform/nrbf/reader.h"
#include "platform/nrbf/writer.h"
#include "tests/platform/nrbf/save_layouts.h"

namespace {

using namespace plat::nrbf;

// The function-local static is built on the first call and lives until the program ends, so the
// references to it and the schema address that the read benchmarks pass on stay valid. Encoding
// and decoding share this one set of layouts.
const nrbf_test::SaveLayouts& layouts() {
    static const nrbf_test::SaveLayouts l = nrbf_test::saveLayouts();
    return l;
}

Value vector3(float x, float y, float z) {
    // Members carry no names here: values are matched to the layout by position, so the order must
    // stay x, y, z.
    auto v = makeObject(layouts().vector3);
    v->values = {Primitive::single(x), Primitive::single(y), Primitive::single(z)};
    return v;
}

Value intArray(std::vector<int32_t> values) {
    return std::make_shared<PrimitiveArray>(PrimitiveType::Int32, std::move(values));
}

// Builds the whole object graph for one save. The instance counter runs on across all profiles, so
// 1,000 players with 30 items give ids 1 to 30,000, and the same arguments give the same content
// each time.
Value world(int players, int itemsPerPlayer) {
    const auto& l = layouts();
    std::vector<StringRef> catalogue;
    for (int i = 0; i < 40; ++i)
        catalogue.push_back(makeString("item.definition_" + std::to_string(i)));
    int32_t instance = 0;
    // Captures by reference, since every call advances the shared instance counter; the order of
    // calls therefore decides which id a record gets and whether it has a state.
    auto record = [&](int kind) {
        auto r = std::make_shared<ObjectArray>();
        Value state;
        // Tested before the increment below, so the records with ids 1, 4, 7 and so on get a state
        // and the others keep an empty Value. With 30 records per profile that is 10 in each.
        if (instance % 3 == 0) {
            auto s = std::make_shared<ObjectArray>();
            s->items = {Primitive::int32(30)};
            state = s;
        }
        // The kind wraps round the catalogue: profile 15 passes kinds 15 to 44, which pick entries
        // 15 to 39 and then 0 to 4.
        r->items = {catalogue[size_t(kind) % catalogue.size()], Primitive::int32(++instance), state,
                    Value()};
        return Value(r);
    };

    std::vector<Value> profiles;
    for (int p = 0; p < players; ++p) {
        auto profile = makeObject(l.profile);
        auto inventory = std::make_shared<ObjectArray>();
        auto clothing = std::make_shared<ObjectArray>();
        // The last three records go to clothing: with 30 items, 0 to 26 are carried and 27 to 29
        // worn. With three items or fewer, the inventory stays empty.
        for (int i = 0; i < itemsPerPlayer; ++i) {
            (i < itemsPerPlayer - 3 ? inventory : clothing)->items.push_back(record(p + i));
        }
        char id[32];
        std::snprintf(id, sizeof id, "player-%04d", p);
        // Filled by position in the order of the profile layout, so an entry added, dropped or
        // moved here has to match that layout.
        profile->values = {makeString(id),
                           vector3(12.5f + float(p), 3.25f, -7.75f),
                           vector3(0, 90.1f, 0),
                           Primitive::boolean(true),
                           Primitive::int32(87),
                           inventory,
                           Primitive::int32(64),
                           Primitive::int32(51),
                           Primitive::int32(100),
                           intArray({3, 6}),
                           Primitive::int32(0),
                           Primitive::int32(0),
                           intArray({0, 1, 2, -1, -1}),
                           clothing};
        profiles.push_back(profile);
    }
    auto server = makeObject(l.serverData);
    // The counter holds the number of records made only once the loop above has finished, so this
    // object has to be filled after it.
    server->values = {Primitive::boolean(true),  Primitive::boolean(false),
                      Primitive::boolean(false), Primitive::boolean(false),
                      Primitive::boolean(true),  Primitive::int32(instance),
                      Primitive::single(13.5f)};
    auto save = makeObject(l.saveData);
    save->values = {makeString("Busy World"), makeList(l.profileList, profiles, 1024, players),
                    server};
    return save;
}

void BM_NrbfWriteWorld(benchmark::State& state) {
    // Built before the loop, so that the timing covers the encoding alone.
    Value root = world(1000, 30);
    size_t size = 0;
    for (auto _ : state) {
        WriteResult w = write(root);
        // The result dies at the end of each pass, so the size is copied out for the counters. The
        // allocation and release of its bytes fall inside the timed part.
        size = w.bytes.size();
        benchmark::DoNotOptimize(w.bytes.data());
    }
    state.counters["file_bytes"] = double(size);
    // The library wants the total over the whole run, hence the size of one file times the
    // iterations.
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(size));
}
BENCHMARK(BM_NrbfWriteWorld)->Unit(benchmark::kMillisecond);

// As a device that saves repeatedly does: one output vector kept from save to save (a fresh
// vector's pages are faulted in on every save, which costs more than the encoding here).
void BM_NrbfWriteWorldReusedBuffer(benchmark::State& state) {
    Value root = world(1000, 30);
    // Declared outside the loop so that its storage can serve again from the second pass on.
    std::vector<uint8_t> out;
    for (auto _ : state) {
        std::string error = writeInto(root, out);
        if (!error.empty()) state.SkipWithError(error.c_str());
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["file_bytes"] = double(out.size());
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(out.size()));
}
BENCHMARK(BM_NrbfWriteWorldReusedBuffer)->Unit(benchmark::kMillisecond);

// Decoding only: the tree is freed outside the timed part (freeing it costs about a third of
// the decode again; BM_NrbfReadAndFreeWorld shows both).
void readWorld(benchmark::State& state, const Schema* schema, bool timeFree) {
    // The temporary tree is gone after this statement; the loop decodes the same bytes every time.
    WriteResult w = write(world(1000, 30));
    ReadOptions options;
    // May be null, which is how the run without a schema is made; otherwise it points into the
    // static layouts.
    options.schema = schema;
    for (auto _ : state) {
        ReadResult r = read(w.bytes, options);
        if (!r.ok()) state.SkipWithError(r.error.c_str());
        benchmark::DoNotOptimize(r.root.identity());
        if (!timeFree) state.PauseTiming();
        // Assigning an empty result frees the tree at a chosen point. Left to the destructor at
        // the end of the pass, the freeing would always be timed.
        r = ReadResult();
        if (!timeFree) state.ResumeTiming();
    }
    state.counters["file_bytes"] = double(w.bytes.size());
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(w.bytes.size()));
}

void BM_NrbfReadWorld(benchmark::State& state) {
    readWorld(state, &layouts().schema, false);
}
BENCHMARK(BM_NrbfReadWorld)->Unit(benchmark::kMillisecond);

// Same bytes and same loop as BM_NrbfReadWorld, so the difference between the two is what the
// schema changes.
void BM_NrbfReadWorldNoSchema(benchmark::State& state) {
    readWorld(state, nullptr, false);
}
BENCHMARK(BM_NrbfReadWorldNoSchema)->Unit(benchmark::kMillisecond);

void BM_NrbfReadAndFreeWorld(benchmark::State& state) {
    readWorld(state, &layouts().schema, true);
}
BENCHMARK(BM_NrbfReadAndFreeWorld)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
