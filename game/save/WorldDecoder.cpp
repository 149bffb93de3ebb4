#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "game/save/SaveData.h"
#include "platform/core/shared_arena.h"
#include "platform/nrbf/wire.h"

namespace nrbf = plat::nrbf;

namespace {

// The record kinds and little-endian loads the format layer reads with.
using namespace plat::nrbf::wire;

// Thrown for anything the direct path does not take: the general reader decides on it.
struct Decline {};

// Depths from the root (which is 1): a profile's arrays sit below the world, its list, the
// list's backing array and the profile. Item arrays whose contents would sit deeper than
// kMaxArrayDepth (or the format's own limit, if lower) go the general way, which knows the
// format's exact depth rule; no game record comes near either.
constexpr uint32_t kProfileArrayDepth = 5;
constexpr uint32_t kMaxArrayDepth = 24;
// Writers name one library or two; a stream of thousands goes the general way.
constexpr size_t kMaxLibraries = 16;

enum class Cls : uint8_t { SaveData, List, Server, Profile, Vector3 };

// What a slot waiting for an object takes.
enum class Want : uint8_t {
    List,        // SaveData.AllPlayerData: the list of profiles
    Server,      // SaveData.serverData
    Items,       // the list's backing array
    Profile,     // an entry of the backing array
    Values,      // a profile's item array
    Ints,        // a profile's int array
    Text,        // a string member
    Element,     // an element of an item array
    StringItem,  // an element of a string array
};

// A slot waiting for an object, or (in an entry, once a string or int array is read) the slot
// that holds it, from which the slots that name it later take it.
struct Link {
    void* slot = nullptr;
    uint32_t more = 0;  // the next slot waiting for the same object: its index in more_, + 1
    Want want = Want::List;
    uint8_t depth = 0;  // of the object waited for (item arrays only)
    uint8_t state = 0;  // in an entry: kUnknown, kWaited, kRead or kLeaf
};

// The states of an object of the stream by id.
enum : uint8_t {
    kUnknown,  // neither named nor read yet
    kWaited,   // named by slots, not read yet
    kRead,     // read; nothing may name it again
    kLeaf,     // a string or int array read, which may be named any number of times
};

// A string or int array for a slot to take.
struct Source {
    std::string_view text;
    std::shared_ptr<plat::IntArray> ints;  // null for a string: an int array read is never null
    // An element already holding it: one string of the file stays one text however many
    // records name it.
    const plat::Value* value = nullptr;

    bool isText() const { return !ints; }

    static Source ofText(std::string_view text, const plat::Value* value = nullptr) {
        Source s;
        s.text = text;
        s.value = value;
        return s;
    }
    static Source ofInts(std::shared_ptr<plat::IntArray> ints, const plat::Value* value = nullptr) {
        Source s;
        s.ints = std::move(ints);
        s.value = value;
        return s;
    }
};

struct ListState {
    std::vector<std::shared_ptr<PlayerProfile>> items;  // the backing array
    int32_t size = 0;
    int32_t version = 0;
};

class WorldDecoder {
  public:
    WorldDecoder(std::span<const uint8_t> bytes, const SaveFormat& format)
        : hold_{plat::SharedArena::create(bytes.size() * 2)},
          begin_(bytes.data()),
          p_(bytes.data()),
          end_(bytes.data() + bytes.size()),
          format_(format),
          limits_(format.limitsFor(bytes.size())),
          copyLimit_(SaveFormat::copyLimit(bytes.size())) {}

    std::shared_ptr<SaveData> run() {
        if (size_t(end_ - begin_) > limits_.maxFileBytes) throw Decline{};
        if (u8() != kHeader) throw Decline{};
        const int32_t rootId = i32();
        i32();  // header id
        if (i32() != 1 || i32() != 0 || rootId == 0) throw Decline{};

        // The root comes first: the world itself.
        uint8_t code = skipLibraries();
        const int32_t id = i32();
        if (id != rootId || classOf(code, id) != Cls::SaveData) throw Decline{};
        // About as many objects as a world of this size holds, so that the table is one
        // allocation, made once: growing it in steps costs more than the whole read.
        positive_.resize(std::min<size_t>(size_t(end_ - p_) / 24 + 16, 1u << 20));
        readOnce(id);
        auto save = std::make_shared<SaveData>();
        ListState list;
        readSaveData(*save, list);

        for (;;) {
            code = u8();
            if (code == kMessageEnd) break;
            if (code == kBinaryLibrary) {
                readLibrary();
                continue;
            }
            topLevel(code);
        }
        // Nothing waits any more: the list and its backing array (which the world and the
        // list always wait for) have been read.
        if (p_ != end_ || open_ != 0) throw Decline{};

        const int capacity = int(list.items.size());
        list.items.resize(size_t(list.size));  // readItems checked it against the capacity
        for (const auto& p : list.items) {
            // Every text read was checked against the limit as it was read (content()).
            if (!p || PlayerProfile::malformed(*p, true)) throw Decline{};
        }
        save->AllPlayerData = List<std::shared_ptr<PlayerProfile>>::restore(std::move(list.items),
                                                                            capacity, list.version);
        return save;
    }

  private:
    // The records' arrays and profiles, with their counts, come from one arena: a world's
    // records are loaded together and live as long as the world, and one allocation each
    // would cost more than the whole rest of the reading.
    template <class T, class... Args>
    std::shared_ptr<T> make(Args&&... args) {
        return std::allocate_shared<T>(plat::SharedArenaAllocator<T>(hold_.arena),
                                       std::forward<Args>(args)...);
    }

    // ---- bytes ----

    void need(size_t n) const {
        if (size_t(end_ - p_) < n) [[unlikely]]
            throw Decline{};
    }
    uint8_t u8() {
        need(1);
        return *p_++;
    }
    int32_t i32() {
        need(4);
        int32_t v = int32_t(loadLe<uint32_t>(p_));
        p_ += 4;
        return v;
    }
    bool boolean() {
        uint8_t b = u8();
        if (b > 1) throw Decline{};
        return b != 0;
    }
    float single() { return std::bit_cast<float>(uint32_t(i32())); }

    // A length-prefixed string's bytes (checked as text only by content()).
    std::string_view name() {
        uint32_t n = 0;
        for (int shift = 0;; shift += 7) {
            if (shift == 35) throw Decline{};
            uint8_t b = u8();
            if (shift == 28 && b > 0x07) throw Decline{};
            n |= uint32_t(b & 0x7F) << shift;
            if (!(b & 0x80)) break;
        }
        if (n > limits_.maxStringBytes) throw Decline{};
        need(n);
        std::string_view s(reinterpret_cast<const char*>(p_), n);
        p_ += n;
        return s;
    }
    std::string_view content() {
        std::string_view s = name();
        if (!validUtf8(reinterpret_cast<const uint8_t*>(s.data()), s.size())) throw Decline{};
        // The general way says which record an over-long text makes malformed.
        if (overlongText(s)) throw Decline{};
        return s;
    }
    // A copy of a file's string: the copies together are bounded as the general path bounds
    // them, so that one string named a million times cannot take gigabytes.
    std::string copy(std::string_view s) {
        count(s.size());
        return std::string(s);
    }
    void count(size_t n) {
        stringBytes_ += n;
        if (stringBytes_ > copyLimit_) throw Decline{};
    }

    // ---- libraries and classes ----

    uint8_t skipLibraries() {
        uint8_t code = u8();
        while (code == kBinaryLibrary) {
            readLibrary();
            code = u8();
        }
        return code;
    }

    void readLibrary() {
        const int32_t id = i32();
        const std::string_view text = content();
        if (id == 0 || libraries_.size() == kMaxLibraries) throw Decline{};
        for (const auto& [known, game] : libraries_) {
            if (known == id) throw Decline{};
        }
        libraries_.emplace_back(id, text == SaveFormat::kLibrary);
    }
    bool gameLibrary(int32_t id) const {
        for (const auto& [known, game] : libraries_) {
            if (known == id) return game;
        }
        throw Decline{};
    }

    // The class of the class record whose kind byte was read and whose id follows.
    Cls classOf(uint8_t code, int32_t id) {
        if (code == kClassWithId) {
            const int32_t metadata = i32();
            for (const auto& [known, cls] : metas_) {
                if (known == metadata) return cls;
            }
            throw Decline{};
        }
        if (code != kClassWithMembersAndTypes && code != kSystemClassWithMembersAndTypes) {
            throw Decline{};
        }
        const std::string_view className = name();
        struct Known {
            const nrbf::LayoutRef& layout;
            Cls cls;
        };
        const Known known[] = {{format_.saveData, Cls::SaveData},
                               {format_.profileList, Cls::List},
                               {format_.serverData, Cls::Server},
                               {format_.profile, Cls::Profile},
                               {format_.vector3, Cls::Vector3}};
        const Known* k = std::find_if(std::begin(known), std::end(known),
                                      [&](const Known& c) { return c.layout->name == className; });
        if (k == std::end(known)) throw Decline{};
        const nrbf::ClassLayout& layout = *k->layout;
        if ((code == kSystemClassWithMembersAndTypes) != layout.isSystem()) throw Decline{};
        // Exactly the saved class: a record that lacks, reorders or retypes members goes the
        // general way.
        const auto& members = layout.members;
        if (i32() != int32_t(members.size())) throw Decline{};
        for (const nrbf::Member& m : members) {
            if (name() != m.name) throw Decline{};
        }
        for (const nrbf::Member& m : members) {
            if (u8() != uint8_t(m.type.kind)) throw Decline{};
        }
        for (const nrbf::Member& m : members) {
            switch (m.type.kind) {
                case nrbf::BinaryType::Primitive:
                case nrbf::BinaryType::PrimitiveArray:
                    if (u8() != uint8_t(m.type.primitive)) throw Decline{};
                    break;
                case nrbf::BinaryType::SystemClass:
                    if (name() != m.type.className) throw Decline{};
                    break;
                case nrbf::BinaryType::Class:
                    if (name() != m.type.className || !gameLibrary(i32())) throw Decline{};
                    break;
                default:
                    break;
            }
        }
        if (!layout.isSystem() && !gameLibrary(i32())) throw Decline{};
        if (metas_.size() == 16) throw Decline{};
        metas_.emplace_back(id, k->cls);
        return k->cls;
    }

    // ---- objects by id ----

    Link& entry(int32_t id) {
        if (id == 0) throw Decline{};
        const uint64_t key = id > 0 ? uint64_t(id) : uint64_t(-int64_t(id));
        // A writer numbers objects from 1 up: the table grows with the objects met, never
        // with the ids a stream claims.
        std::vector<Link>& table = id > 0 ? positive_ : negative_;
        if (key >= table.size()) {
            if (key > 2 * uint64_t(known_) + 1024) throw Decline{};
            table.resize(std::max<size_t>(key + 1, table.size() * 2));
        }
        return table[key];
    }

    // An object read where no slot may have waited for it (the root, a struct).
    void readOnce(int32_t id) {
        Link& e = entry(id);
        if (e.state != kUnknown) throw Decline{};
        e.state = kRead;
        ++known_;
    }

    // A reference to the object with this id, from a slot that takes `want`.
    void refer(int32_t id, Want want, void* slot, uint32_t depth) {
        Link& e = entry(id);
        switch (e.state) {
            case kUnknown:
                e = Link{slot, 0, want, uint8_t(depth), kWaited};
                ++open_;
                ++known_;
                return;
            case kWaited:
                more_.push_back(Link{slot, e.more, want, uint8_t(depth), 0});
                e.more = uint32_t(more_.size());
                ++open_;
                return;
            case kLeaf: {
                Source source = sourceOf(e);
                fill(source, want, slot);
                // Elements that name it later share this one's value.
                if (want == Want::Element && e.want != Want::Element) {
                    e.slot = slot;
                    e.want = Want::Element;
                }
                return;
            }
            default:
                // Only what holds nothing may be named again: nothing named twice can then
                // close a cycle or be read in two places.
                throw Decline{};
        }
    }

    // The one slot that waited for an object that only one slot may hold.
    Link take(int32_t id) {
        Link& e = entry(id);
        if (e.state != kWaited || e.more) throw Decline{};
        const Link w = e;
        e.state = kRead;
        --open_;
        return w;
    }

    // A string or int array read, at the top level or inline in `home` (which holds it
    // already): every slot that waited for it takes it.
    void arrived(int32_t id, Source source, void* home, Want homeWant) {
        Link& e = entry(id);
        if (e.state == kRead || e.state == kLeaf || (!home && e.state != kWaited)) {
            throw Decline{};  // read twice, or named by nothing
        }
        if (e.state == kUnknown) ++known_;
        if (home && homeWant == Want::Element) source.value = static_cast<plat::Value*>(home);
        if (e.state == kWaited) {
            for (Link w = e;;) {
                fill(source, w.want, w.slot);
                --open_;
                if (!home) {
                    home = w.slot;
                    homeWant = w.want;
                }
                if (!w.more) break;
                w = more_[w.more - 1];
            }
        }
        // An element that holds it is the better home: elements that name it later then share
        // its text, as they do when read the general way.
        if (source.value && homeWant != Want::Element) {
            home = const_cast<plat::Value*>(source.value);
            homeWant = Want::Element;
        }
        e = Link{home, 0, homeWant, 0, kLeaf};
    }

    // The string or int array that the slot holds.
    static Source sourceOf(const Link& home) {
        switch (home.want) {
            case Want::Text:
                return Source::ofText(**static_cast<const std::optional<std::string>*>(home.slot));
            case Want::StringItem:
                return Source::ofText(*static_cast<const std::string*>(home.slot));
            case Want::Ints:
                return Source::ofInts(
                    *static_cast<const std::shared_ptr<plat::IntArray>*>(home.slot));
            case Want::Element: {
                const auto* v = static_cast<const plat::Value*>(home.slot);
                if (const std::string* s = v->asString()) return Source::ofText(*s, v);
                return Source::ofInts(v->asIntArray(), v);
            }
            default:  // nothing else is ever a home
                throw Decline{};
        }
    }

    void fill(Source& source, Want want, void* slot) {
        switch (want) {
            case Want::Text:
                if (!source.isText()) throw Decline{};
                *static_cast<std::optional<std::string>*>(slot) = copy(source.text);
                return;
            case Want::StringItem:
                if (!source.isText()) throw Decline{};
                *static_cast<std::string*>(slot) = copy(source.text);
                return;
            case Want::Ints:
                if (source.isText()) throw Decline{};
                *static_cast<std::shared_ptr<plat::IntArray>*>(slot) = source.ints;
                return;
            case Want::Element: {
                auto* v = static_cast<plat::Value*>(slot);
                if (source.value) {
                    if (source.isText()) count(source.text.size());
                    *v = *source.value;
                } else {
                    *v =
                        source.isText() ? plat::Value(copy(source.text)) : plat::Value(source.ints);
                    source.value = v;
                }
                return;
            }
            default:
                throw Decline{};
        }
    }

    // A string record inside a slot (its kind byte read): its id and text.
    std::pair<int32_t, std::string_view> inlineString() {
        const int32_t id = i32();
        return {id, content()};
    }

    // ---- records at the top level ----

    void topLevel(uint8_t code) {
        const int32_t id = i32();
        switch (code) {
            case kBinaryObjectString:
                arrived(id, Source::ofText(content()), nullptr, Want::Text);
                return;
            case kArraySinglePrimitive:
                arrived(id, Source::ofInts(readInts()), nullptr, Want::Ints);
                return;
            default:
                break;
        }
        const Link w = take(id);
        switch (w.want) {
            case Want::List:
                if (classOf(code, id) != Cls::List) throw Decline{};
                readList(*static_cast<ListState*>(w.slot));
                return;
            case Want::Server: {
                if (classOf(code, id) != Cls::Server) throw Decline{};
                auto data = make<ServerSaveData>();
                readServer(*data);
                *static_cast<std::shared_ptr<ServerSaveData>*>(w.slot) = std::move(data);
                return;
            }
            case Want::Items:
                if (code != kBinaryArray) throw Decline{};
                readItems(*static_cast<ListState*>(w.slot));
                return;
            case Want::Profile: {
                if (classOf(code, id) != Cls::Profile) throw Decline{};
                auto p = make<PlayerProfile>();
                readProfile(*p);
                *static_cast<std::shared_ptr<PlayerProfile>*>(w.slot) = std::move(p);
                return;
            }
            case Want::Values:
                if (code != kArraySingleObject) throw Decline{};
                *static_cast<std::shared_ptr<plat::ValueArray>*>(w.slot) = readValues(w.depth);
                return;
            case Want::Element:
                if (code == kArraySingleObject) {
                    *static_cast<plat::Value*>(w.slot) = plat::Value(readValues(w.depth));
                } else if (code == kArraySingleString) {
                    *static_cast<plat::Value*>(w.slot) = plat::Value(readStrings());
                } else {
                    throw Decline{};
                }
                return;
            default:
                throw Decline{};
        }
    }

    // An array's length, counted against the limits; more entries than bytes left means
    // runs of nulls, which go the general way.
    uint32_t length() {
        const int32_t n = i32();
        if (n < 0 || uint32_t(n) > limits_.maxArrayLength) throw Decline{};
        entries_ += size_t(n);
        if (entries_ > limits_.maxTotalArrayEntries || size_t(n) > size_t(end_ - p_)) {
            throw Decline{};
        }
        return uint32_t(n);
    }

    // ---- the classes' members ----

    void readSaveData(SaveData& save, ListState& list) {
        textSlot(save.saveName);
        switch (skipLibraries()) {
            case kMemberReference:
                refer(i32(), Want::List, &list, 0);
                break;
            default:  // a null list reads with a warning
                throw Decline{};
        }
        switch (skipLibraries()) {
            case kObjectNull:
                save.serverData = nullptr;
                break;
            case kMemberReference:
                refer(i32(), Want::Server, &save.serverData, 0);
                break;
            default:
                throw Decline{};
        }
    }

    void readServer(ServerSaveData& data) {
        data.multiplayer = boolean();
        data.startKit = boolean();
        data.permanentMinimap = boolean();
        data.creativeMode = boolean();
        data.commands = boolean();
        data.itemInstanceId = i32();
        data.time = single();
        if (!std::isfinite(data.time)) throw Decline{};  // read with a warning
    }

    void readList(ListState& list) {
        if (skipLibraries() != kMemberReference) throw Decline{};
        refer(i32(), Want::Items, &list, 0);
        list.size = i32();
        list.version = i32();
    }

    // The list's backing array: the profiles, then nulls up to its capacity.
    void readItems(ListState& list) {
        if (u8() != 0 || i32() != 1) throw Decline{};  // single-dimension, rank 1
        const uint32_t n = length();
        if (u8() != uint8_t(nrbf::BinaryType::Class) || name() != format_.profileType.className ||
            !gameLibrary(i32())) {
            throw Decline{};
        }
        if (list.size < 0 || uint32_t(list.size) > n) throw Decline{};
        list.items.resize(n);
        for (uint32_t i = 0; i < n;) {
            const uint8_t code = skipLibraries();
            switch (code) {
                case kObjectNull:
                    ++i;
                    break;
                case kObjectNullMultiple256:
                case kObjectNullMultiple:
                    i += nullRun(code, n - i);
                    break;
                case kMemberReference:
                    // A profile past the list's count is never read; the general way checks it.
                    if (i >= uint32_t(list.size)) throw Decline{};
                    refer(i32(), Want::Profile, &list.items[i], 0);
                    ++i;
                    break;
                default:
                    throw Decline{};
            }
        }
    }

    void readProfile(PlayerProfile& p) {
        textSlot(p.playerId);
        p.position = vectorSlot();
        p.rotation = vectorSlot();
        p.spawned = boolean();
        p.health = i32();
        arraySlot(Want::Values, &p.inventory, kProfileArrayDepth);
        p.hunger = i32();
        p.thirst = i32();
        p.infection = i32();
        arraySlot(Want::Ints, &p.effects, 0);
        p.pose = i32();
        p.equippedItem = i32();
        arraySlot(Want::Ints, &p.hotbar, 0);
        arraySlot(Want::Values, &p.clothing, kProfileArrayDepth);
    }

    void textSlot(std::optional<std::string>& out) {
        switch (skipLibraries()) {
            case kObjectNull:
                out.reset();
                return;
            case kBinaryObjectString: {
                const auto [id, text] = inlineString();
                out = copy(text);
                arrived(id, Source::ofText(text), &out, Want::Text);
                return;
            }
            case kMemberReference:
                refer(i32(), Want::Text, &out, 0);
                return;
            default:
                throw Decline{};
        }
    }

    glm::vec3 vectorSlot() {
        const uint8_t code = skipLibraries();
        const int32_t id = i32();
        if (classOf(code, id) != Cls::Vector3) throw Decline{};
        readOnce(id);
        const float x = single();
        const float y = single();
        return {x, y, single()};
    }

    void arraySlot(Want want, void* slot, uint32_t depth) {
        switch (skipLibraries()) {
            case kObjectNull:
                return;  // the member's default is null
            case kMemberReference:
                refer(i32(), want, slot, depth);
                return;
            default:
                throw Decline{};
        }
    }

    // ---- arrays ----

    std::shared_ptr<plat::IntArray> readInts() {
        const uint32_t n = length();
        if (u8() != uint8_t(nrbf::PrimitiveType::Int32)) throw Decline{};
        need(size_t(n) * 4);
        auto ints = make<plat::IntArray>(n);
        if constexpr (std::endian::native == std::endian::little) {
            if (n) std::memcpy(ints->data(), p_, size_t(n) * 4);
        } else {
            for (uint32_t i = 0; i < n; ++i)
                (*ints)[i] = int32_t(loadLe<uint32_t>(p_ + 4 * i));
        }
        p_ += size_t(n) * 4;
        return ints;
    }

    std::shared_ptr<plat::StringArray> readStrings() {
        const uint32_t n = length();
        auto strings = make<plat::StringArray>(n);
        for (std::string& s : *strings) {
            switch (skipLibraries()) {
                case kBinaryObjectString: {
                    const auto [id, text] = inlineString();
                    s = copy(text);
                    arrived(id, Source::ofText(text), &s, Want::StringItem);
                    break;
                }
                case kMemberReference:
                    refer(i32(), Want::StringItem, &s, 0);
                    break;
                default:  // null strings read as "" with a warning
                    throw Decline{};
            }
        }
        return strings;
    }

    // An item array (an object[]) at the given depth.
    std::shared_ptr<plat::ValueArray> readValues(uint32_t depth) {
        if (depth + 1 > std::min(kMaxArrayDepth, limits_.maxDepth)) throw Decline{};
        const uint32_t n = length();
        auto values = make<plat::ValueArray>();
        // Elements are built in place, never moved: a waiting slot points at its element.
        plat::ValueArray& items = *values;
        items.reserve(n);
        while (items.size() < n) {
            // What an item record mostly holds, with one bounds check.
            if (end_ - p_ >= 6) {
                const uint8_t code = *p_;
                if (code == kMemberPrimitiveTyped && p_[1] == uint8_t(nrbf::PrimitiveType::Int32)) {
                    items.emplace_back(int32_t(loadLe<uint32_t>(p_ + 2)));
                    p_ += 6;
                    continue;
                }
                if (code == kObjectNull) {
                    items.emplace_back();
                    ++p_;
                    continue;
                }
                if (code == kObjectNullMultiple256 && p_[1] != 0 && p_[1] <= n - items.size()) {
                    items.resize(items.size() + p_[1]);
                    p_ += 2;
                    continue;
                }
                if (code == kMemberReference) {
                    const int32_t id = int32_t(loadLe<uint32_t>(p_ + 1));
                    p_ += 5;
                    refer(id, Want::Element, &items.emplace_back(), depth + 1);
                    continue;
                }
            }
            const uint8_t code = skipLibraries();
            switch (code) {
                case kObjectNull:
                    items.emplace_back();
                    break;
                case kObjectNullMultiple256:
                case kObjectNullMultiple:
                    items.resize(items.size() + nullRun(code, uint32_t(n - items.size())));
                    break;
                case kMemberPrimitiveTyped:
                    items.push_back(boxed());
                    break;
                case kBinaryObjectString: {
                    const auto [id, text] = inlineString();
                    plat::Value& item = items.emplace_back(copy(text));
                    arrived(id, Source::ofText(text), &item, Want::Element);
                    break;
                }
                case kMemberReference:
                    refer(i32(), Want::Element, &items.emplace_back(), depth + 1);
                    break;
                default:
                    throw Decline{};
            }
        }
        return values;
    }

    // The count of a run of nulls (its kind byte read) that must fit the entries left.
    uint32_t nullRun(uint8_t code, uint32_t left) {
        const int64_t run = code == kObjectNullMultiple256 ? u8() : i32();
        if (run <= 0 || run > int64_t(left)) throw Decline{};
        return uint32_t(run);
    }

    // A boxed primitive in an item array: the kinds game values have.
    plat::Value boxed() {
        switch (nrbf::PrimitiveType(u8())) {
            case nrbf::PrimitiveType::Boolean:
                return plat::Value(boolean());
            case nrbf::PrimitiveType::Byte:
                return plat::Value::byte(u8());
            case nrbf::PrimitiveType::Int32:
                return plat::Value(i32());
            case nrbf::PrimitiveType::Single:
                return plat::Value(single());
            default:  // other kinds read as null with a warning
                throw Decline{};
        }
    }

    // Settled when the decoder is gone (the first member: destroyed last).
    struct ArenaHold {
        plat::SharedArena* arena;
        ~ArenaHold() { arena->finishReading(); }
    } hold_;
    const uint8_t* begin_;
    const uint8_t* p_;
    const uint8_t* end_;
    const SaveFormat& format_;
    const plat::nrbf::Limits limits_;
    const size_t copyLimit_;

    std::vector<std::pair<int32_t, bool>> libraries_;  // id, whether it is the game's
    std::vector<std::pair<int32_t, Cls>> metas_;       // class record id, its class
    std::vector<Link> positive_;                       // objects by id
    std::vector<Link> negative_;                       // structs
    std::vector<Link> more_;                           // further slots waiting for one object
    size_t open_ = 0;                                  // slots still waiting
    size_t known_ = 0;                                 // objects named or read
    size_t entries_ = 0;
    size_t stringBytes_ = 0;
};

}  // namespace

std::shared_ptr<SaveData> SaveData::decodeDirect(std::span<const uint8_t> bytes,
                                                 const SaveFormat& format) {
    try {
        return WorldDecoder(bytes, format).run();
    } catch (const Decline&) {
        return nullptr;
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}
