#pragma once
// The format of the save files: the classes a file may hold, under the fixed class, member and
// library names that files record, and the conversions between a record and its file:
// GraphEncoder writes records straight to bytes, GraphWriter builds the value tree of the same
// file (for records that have no encoder yet, and for tests), GraphReader takes a tree apart.
//
// Files written by one build must be read by the next, and by the reader here: the writer side
// refuses anything the reader would refuse (nesting, array and string sizes), so a save that
// succeeds is always loadable.

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <glm/glm.hpp>

#include "platform/core/value.h"
#include "platform/nrbf/reader.h"
#include "platform/nrbf/value.h"
#include "platform/nrbf/writer.h"

// Texts that records hold (names, ids) have at most this many code points: a record that
// holds a longer one is malformed. The reader's far larger string limit stays what makes a
// whole file unreadable.
inline constexpr size_t kMaxTextLength = 1024;
inline bool overlongText(std::string_view text) {
    if (text.size() <= kMaxTextLength) return false;  // never more code points than bytes
    size_t n = 0;
    for (unsigned char c : text)
        n += (c & 0xC0) != 0x80;
    return n > kMaxTextLength;
}

// A string array whose elements may be null, as the files hold them.
using NullableStringArray = std::vector<std::optional<std::string>>;

// A graph that does not have the shape of its record, or a record that cannot be written.
class SaveFormatError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

class SaveFormat {
  public:
    static constexpr const char* kLibrary =
        "GameData, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null";

    // The one instance (immutable once made).
    static const SaveFormat& get();

    plat::nrbf::LayoutRef vector3;      // struct `Vector3`: x, y, z
    plat::nrbf::LayoutRef serverData;   // `ServerSaveData`
    plat::nrbf::LayoutRef profile;      // `PlayerProfile`
    plat::nrbf::LayoutRef profileList;  // the runtime's list of `PlayerProfile`
    plat::nrbf::LayoutRef saveData;     // `SaveData`
    plat::nrbf::LayoutRef account;      // `PlayerAccountData`
    plat::nrbf::LayoutRef cosmetics;    // `cosmetics.CosmeticsData`
    plat::nrbf::TypeInfo profileType;   // the elements of the list's backing array
    plat::nrbf::Schema schema;          // exactly the classes above
    plat::nrbf::Limits limits;          // 64 MiB file, 1,048,576 entries, 1 MiB strings, depth 32

    // The most memory that reading a file of this size may take at once, its tree and its
    // records together: a small file must not claim a large allocation (runs of nulls cost the
    // file a few bytes for any number of slots; a string the file holds once may be copied
    // into every record that names it).
    static size_t memoryBudget(size_t fileBytes) {
        return kMemoryPerFileByte * fileBytes + kMemoryBase;
    }
    static constexpr size_t kMemoryPerFileByte = 64;
    static constexpr size_t kMemoryBase = size_t(1) << 20;
    // The limits for a file of this size: `limits`, with the entries of all arrays together
    // held to half the budget (an entry is a slot of the tree and one of the records).
    plat::nrbf::Limits limitsFor(size_t fileBytes) const;
    // Why a file of this size holding this many array entries in all may not be written (the
    // reader would refuse it), or "".
    std::string tooManyEntriesFor(size_t entries, size_t fileBytes) const;
    // The bytes of string copies that the records of a file of this size may take: a quarter
    // of the budget.
    static size_t copyLimit(size_t fileBytes) { return memoryBudget(fileBytes) / 4; }

    // Bytes to a tree of these classes only, within the limits for their size.
    plat::nrbf::ReadResult read(std::span<const uint8_t> bytes) const;
    // A tree to bytes, refused when the file would exceed the file limit.
    plat::nrbf::WriteResult write(const plat::nrbf::Value& root) const;

    // Levels of nested arrays a profile's array members may hold: a profile sits four levels
    // down a world's graph (the world, the list, its backing array, the profile).
    int profileArrayLevels() const { return int(limits.maxDepth) - 4; }

    SaveFormat(const SaveFormat&) = delete;
    SaveFormat& operator=(const SaveFormat&) = delete;

  private:
    SaveFormat();
};

// Builds the value tree of one file, for a record that has no encoder yet and to check the
// encoder against. Equal strings become one string object (the same item definition is one
// catalogue entry, however many records name it), and an array that the records share stays
// one array.
class GraphWriter {
  public:
    explicit GraphWriter(const SaveFormat& format = SaveFormat::get()) : format_(format) {}

    const SaveFormat& format() const { return format_; }

    plat::nrbf::Value string(const std::string& text);
    plat::nrbf::Value string(const std::optional<std::string>& text);
    plat::nrbf::Value vector3(const glm::vec3& v);
    plat::nrbf::Value intArray(const std::shared_ptr<plat::IntArray>& array);
    plat::nrbf::Value stringArray(const std::shared_ptr<NullableStringArray>& array);
    // An array of game values (item records and their state), holding arrays at most `levels`
    // deep counting itself.
    plat::nrbf::Value objectArray(const std::shared_ptr<plat::ValueArray>& array, int levels);
    // The runtime's list of profiles with its backing array of `capacity` entries.
    plat::nrbf::Value profileList(std::vector<plat::nrbf::Value> items, int capacity, int version);

    // The array entries of everything built so far.
    size_t entryCount() const { return entries_; }

  private:
    struct Shared {
        plat::nrbf::Value value;
        int height;
    };
    plat::nrbf::Value element(const plat::Value& v, int levels, int& height);
    plat::nrbf::Value array(const std::shared_ptr<plat::ValueArray>& array, long otherOwners,
                            int levels, int& height);
    void entries(size_t count);

    const SaveFormat& format_;
    std::unordered_map<std::string_view, plat::nrbf::StringRef> strings_;
    std::unordered_map<const void*, Shared> shared_;
    size_t entries_ = 0;
};

// Writes records straight into the bytes of their file, with no tree in between: the bytes that
// GraphWriter's tree of the same records gives, refused for the same reasons. Objects met in a
// slot get their id there and are written after those met before them, as the tree writer
// does; equal strings are one string object, and an array or record that the records share is
// written once. The records are read in place: they must not change until finish().
class GraphEncoder {
  public:
    GraphEncoder(std::vector<uint8_t>& out, const SaveFormat& format = SaveFormat::get());

    const SaveFormat& format() const { return format_; }
    // For a record's class record and its primitive members.
    plat::nrbf::RecordWriter& records() { return out_; }

    // The header: the root's id, whose record the caller writes next.
    int32_t begin();
    // Writes every object met and not yet written and ends the stream; refused when the file
    // would exceed the file limit.
    void finish();

    // ---- slots ----
    void string(const std::string& text);
    void string(const std::optional<std::string>& text);
    void vector3(const glm::vec3& v);
    void intArray(const std::shared_ptr<plat::IntArray>& array);
    void stringArray(const std::shared_ptr<NullableStringArray>& array);
    // An array of game values holding arrays at most `levels` deep, counting itself.
    void objectArray(const std::shared_ptr<plat::ValueArray>& array, int levels);
    // A record written later by std::invoke(Write, object, *this, id), after the objects met
    // before it. `shared`: it may be met again, and is then written once.
    template <auto Write, class T>
    void later(const T& object, bool shared) {
        WriteFn write = [](GraphEncoder& out, const void* o, int32_t id, int) {
            std::invoke(Write, *static_cast<const T*>(o), out, id);
        };
        reference(&object, nullptr, write, shared, 0);
    }

    // Counts array entries against the reader's limits.
    void entries(size_t count) {
        entries_ += count;
        if (count > format_.limits.maxArrayLength || entries_ > format_.limits.maxTotalArrayEntries)
            [[unlikely]]
            tooManyEntries(count);
    }

  private:
    using WriteFn = void (*)(GraphEncoder&, const void* object, int32_t id, int levels);
    struct Pending {
        const void* object;
        const void* elements;  // an array's elements, fetched ahead with the array
        WriteFn write;
        int32_t id;
        int levels;
    };
    // A shared object: its id once met, and for an array its height once measured.
    struct Known {
        int32_t id = 0;
        int height = 0;
    };

    void reference(const void* object, const void* elements, WriteFn write, bool shared,
                   int levels);
    void array(const plat::ValueArray* array, bool shared, int levels);
    [[noreturn]] void tooManyEntries(size_t count);
    void element(const plat::Value& v, int levels);
    int height(const plat::ValueArray& array, int levels);
    static void writeValues(GraphEncoder& out, const void* array, int32_t id, int levels);
    static void writeInts(GraphEncoder& out, const void* array, int32_t id, int);
    static void writeNullableStrings(GraphEncoder& out, const void* array, int32_t id, int);
    static void writeStrings(GraphEncoder& out, const void* array, int32_t id, int);

    const SaveFormat& format_;
    plat::nrbf::RecordWriter out_;
    // Taken from the front as it is written, so that its memory is reused as it goes.
    std::deque<Pending> queue_;
    std::unordered_map<std::string_view, int32_t> strings_;
    std::unordered_map<const void*, Known> shared_;
    size_t entries_ = 0;
};

// Takes the tree of one file apart into records. What does not fit its record throws a
// SaveFormatError; what can be dropped (a value of a kind no record holds) is dropped with a
// warning. An array or string that the tree shares is converted once, and the strings copied
// out of a file are bounded in all, so no file makes the conversion blow up.
class GraphReader {
  public:
    explicit GraphReader(const SaveFormat& format = SaveFormat::get())
        : format_(format), copyLimit_(format.limits.maxFileBytes) {}
    // For the tree of a file of this size: its string copies are held to the file's share.
    GraphReader(const SaveFormat& format, size_t fileBytes)
        : format_(format), copyLimit_(SaveFormat::copyLimit(fileBytes)) {}

    const SaveFormat& format() const { return format_; }

    // The instance of `layout` that v holds; throws naming `what` for anything else. The
    // second form gives nullptr for a null.
    const plat::nrbf::ClassObject& object(const plat::nrbf::Value& v,
                                          const plat::nrbf::LayoutRef& layout,
                                          std::string_view what);
    const plat::nrbf::ClassObject* objectOrNull(const plat::nrbf::Value& v,
                                                const plat::nrbf::LayoutRef& layout,
                                                std::string_view what);

    bool boolean(const plat::nrbf::Value& v, std::string_view what);
    int32_t int32(const plat::nrbf::Value& v, std::string_view what);
    float single(const plat::nrbf::Value& v, std::string_view what);
    std::optional<std::string> string(const plat::nrbf::Value& v, std::string_view what);
    glm::vec3 vector3(const plat::nrbf::Value& v, std::string_view what);
    std::shared_ptr<plat::IntArray> intArray(const plat::nrbf::Value& v, std::string_view what);
    std::shared_ptr<NullableStringArray> stringArray(const plat::nrbf::Value& v,
                                                     std::string_view what);
    std::shared_ptr<plat::ValueArray> objectArray(const plat::nrbf::Value& v,
                                                  std::string_view what);

    // The tree is this reader's to take apart: arrays of ints are moved out of it rather than
    // copied. For the caller that drops the tree after converting it.
    void takeArrays() { takeArrays_ = true; }

    // Collected for the caller's log (at most a screenful; the rest are counted).
    void warn(std::string message);
    std::vector<std::string> takeWarnings();

  private:
    // Converts one element of an array of game values onto the end of out.
    void append(plat::ValueArray& out, const plat::nrbf::Value& v, std::string_view what);
    void count(size_t stringBytes);
    std::string copy(const std::string& text);
    [[noreturn]] void wrong(const plat::nrbf::Value& v, std::string_view what,
                            std::string_view expected);

    const SaveFormat& format_;
    std::unordered_map<const void*, plat::Value> shared_;
    size_t copyLimit_;
    size_t stringBytes_ = 0;
    std::vector<std::string> warnings_;
    size_t unlisted_ = 0;
    bool takeArrays_ = false;
};

// One record encoded as the bytes of its file.
struct Encoded {
    std::vector<uint8_t> bytes;
    std::string error;  // empty on success
    bool ok() const { return error.empty(); }
};

// One record decoded from the bytes of its file.
template <class Record>
struct Decoded {
    std::shared_ptr<Record> record;  // null on error
    std::string error;               // empty on success
    std::vector<std::string> warnings;
    bool ok() const { return error.empty(); }
};

// Record: `void encode(GraphEncoder&) const`, which writes the root after begin(); or, for a
// record without one, `plat::nrbf::Value toGraph(GraphWriter&) const`.
template <class Record>
Encoded encodeRecord(const Record& record, const SaveFormat& format = SaveFormat::get()) {
    Encoded result;
    try {
        if constexpr (requires(GraphEncoder & out) { record.encode(out); }) {
            GraphEncoder out(result.bytes, format);
            record.encode(out);
            out.finish();
        } else {
            GraphWriter out(format);
            plat::nrbf::WriteResult w = format.write(record.toGraph(out));
            result.bytes = std::move(w.bytes);
            result.error = std::move(w.error);
            if (result.ok())
                result.error = format.tooManyEntriesFor(out.entryCount(), result.bytes.size());
        }
    } catch (const SaveFormatError& e) {
        result.error = e.what();
    } catch (const plat::nrbf::WriteError& e) {
        result.error = e.what();
    } catch (const std::bad_alloc&) {
        result.error = "out of memory while encoding";
    }
    if (!result.ok()) result.bytes.clear();
    return result;
}

// The general way: the bytes to a value tree, the tree to the record. Record:
// `static std::shared_ptr<Record> fromGraph(const plat::nrbf::Value&, GraphReader&)`, which
// refuses a root of another class.
template <class Record>
Decoded<Record> decodeGraph(std::span<const uint8_t> bytes,
                            const SaveFormat& format = SaveFormat::get()) {
    Decoded<Record> result;
    plat::nrbf::ReadResult r = format.read(bytes);
    if (!r.ok()) {
        result.error = std::move(r.error);
        return result;
    }
    try {
        GraphReader in(format, bytes.size());
        in.takeArrays();  // the tree goes when this returns
        for (auto& w : r.warnings)
            in.warn(std::move(w));
        result.record = Record::fromGraph(r.root, in);
        result.warnings = in.takeWarnings();
    } catch (const SaveFormatError& e) {
        result.error = e.what();
    } catch (const std::bad_alloc&) {
        result.error = "out of memory while decoding";
    }
    if (!result.ok()) result.record.reset();
    return result;
}

// One record from the bytes of its file: straight into the record where the record has a
// `static std::shared_ptr<Record> decodeDirect(bytes, format)` that takes the file (it gives
// nullptr for whatever it leaves to the general way), else the general way.
template <class Record>
Decoded<Record> decodeRecord(std::span<const uint8_t> bytes,
                             const SaveFormat& format = SaveFormat::get()) {
    if constexpr (requires { Record::decodeDirect(bytes, format); }) {
        Decoded<Record> result;
        result.record = Record::decodeDirect(bytes, format);
        if (result.record) return result;
    }
    return decodeGraph<Record>(bytes, format);
}
