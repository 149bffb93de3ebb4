/*
 * Turns a navigation mesh into bytes and back, and decides between loading stored bytes and
 * building anew. Writer and Reader mirror each other field by field, so the read order in
 * readNavCache must follow the write order in writeNavCache. The loader validates the geometry,
 * hashes the input, tries the file, and falls through to a build whenever the file yields no mesh.
 * A fresh build is then written back under the same path for the next run.
 */
#include "platform/navigation/nav_cache.h"

#include <cstring>

#include "platform/navigation/nav_hash.h"

namespace plat::nav {

namespace {

constexpr char kMagic[8] = {'Z', 'N', 'A', 'V', 'M', 'E', 'S', 'H'};
// 40 bytes: magic, version, a zero word, input hash, payload size and payload hash. It must change
// along with the header writes in writeNavCache.
constexpr size_t kHeaderSize = 8 + 4 + 4 + 8 + 8 + 8;

class Writer {
  public:
    std::vector<uint8_t> bytes;
    void u32(uint32_t v) {
        // Shifts put the lowest byte first whatever the host's byte order: 0x01020304 is stored as
        // 04 03 02 01.
        for (int i = 0; i < 4; ++i)
            bytes.push_back(uint8_t(v >> (8 * i)));
    }
    void u64(uint64_t v) {
        for (int i = 0; i < 8; ++i)
            bytes.push_back(uint8_t(v >> (8 * i)));
    }
    void i32(int32_t v) { u32(uint32_t(v)); }
    void f32(float v) {
        uint32_t bits;
        std::memcpy(&bits, &v, 4);
        u32(bits);
    }
    void vec3(const glm::vec3& v) {
        f32(v.x);
        f32(v.y);
        f32(v.z);
    }
    void raw(std::span<const uint8_t> data) { bytes.insert(bytes.end(), data.begin(), data.end()); }
    // Pads relative to the start of this buffer, so it agrees with Reader::skipPad4 only while
    // both count from the payload's first byte.
    void pad4() {
        while (bytes.size() % 4)
            bytes.push_back(0);
    }
};

// Bounds-checked reading: every read past the end sets `failed` and yields zero.
class Reader {
  public:
    explicit Reader(std::span<const uint8_t> data) : data_(data) {}
    bool failed = false;
    size_t left() const { return data_.size() - pos_; }
    size_t pos() const { return pos_; }

    uint32_t u32() {
        uint32_t v = 0;
        if (!need(4)) return 0;
        for (int i = 0; i < 4; ++i)
            v |= uint32_t(data_[pos_ + size_t(i)]) << (8 * i);
        pos_ += 4;
        return v;
    }
    // The low word must be read first, in its own statement, to match the order of Writer::u64.
    uint64_t u64() {
        uint64_t lo = u32();
        uint64_t hi = u32();
        return lo | (hi << 32);
    }
    int32_t i32() { return int32_t(u32()); }
    float f32() {
        uint32_t bits = u32();
        float v;
        std::memcpy(&v, &bits, 4);
        return v;
    }
    glm::vec3 vec3() {
        // Separate declarators are evaluated left to right; three reads passed as function
        // arguments would have no fixed order.
        float x = f32(), y = f32(), z = f32();
        return {x, y, z};
    }
    // Returns a view into the input rather than a copy, so the input must outlive the result.
    std::span<const uint8_t> take(size_t n) {
        if (!need(n)) return {};
        auto out = data_.subspan(pos_, n);
        pos_ += n;
        return out;
    }
    void skipPad4() {
        // The outer modulo turns a pad of 4 into 0 at an aligned position. At position 70 it gives
        // 2, at 72 it gives 0.
        size_t pad = (4 - pos_ % 4) % 4;
        take(pad);
    }

  private:
    bool need(size_t n) {
        // Comparing with what is left, instead of adding n to the position, cannot overflow for a
        // huge n. Once failed, later reads fail too, even of zero bytes.
        if (failed || n > left()) {
            failed = true;
            return false;
        }
        return true;
    }
    std::span<const uint8_t> data_;
    size_t pos_ = 0;
};

NavCacheRead corrupt(std::string why) {
    NavCacheRead r;
    r.outcome = NavCacheOutcome::corrupt;
    r.error = std::move(why);
    return r;
}

}  // namespace

std::vector<uint8_t> writeNavCache(const NavMesh& mesh) {
    // The payload is built first because the header before it holds its size and hash.
    Writer payload;
    const NavMesh::Layout& layout = mesh.layout();
    payload.vec3(layout.origin);
    payload.f32(layout.tileWidth);
    payload.f32(layout.tileDepth);
    payload.i32(layout.maxTiles);
    payload.i32(layout.maxPolys);
    payload.vec3(layout.boundsMin);
    payload.vec3(layout.boundsMax);
    auto tiles = mesh.tileData();
    payload.u32(uint32_t(tiles.size()));
    for (auto tile : tiles) {
        payload.u32(uint32_t(tile.size()));
        payload.raw(tile);
        payload.pad4();
    }
    // This hash covers the payload alone; the reader compares the header's version, size and input
    // hash separately.
    detail::Hasher check;
    check.bytes(payload.bytes);

    Writer out;
    out.bytes.reserve(kHeaderSize + payload.bytes.size());
    out.raw(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(kMagic), 8));
    out.u32(kNavCacheVersion);
    out.u32(0);
    out.u64(mesh.inputHash());
    out.u64(payload.bytes.size());
    out.u64(check.finish());
    out.raw(payload.bytes);
    return std::move(out.bytes);
}

// The checks run from cheap to costly, and each relies on the ones before. The payload hash is
// tested before the input hash, so a damaged file counts as corrupt even if it also came from
// other input.
NavCacheRead readNavCache(std::span<const uint8_t> bytes, uint64_t expectedHash) {
    if (bytes.size() < kHeaderSize) return corrupt("shorter than its header");
    if (std::memcmp(bytes.data(), kMagic, 8) != 0) return corrupt("not a navigation cache");
    Reader header(bytes.subspan(8, kHeaderSize - 8));
    uint32_t version = header.u32();
    header.u32();
    uint64_t inputHash = header.u64();
    uint64_t payloadSize = header.u64();
    uint64_t payloadHash = header.u64();
    if (version != kNavCacheVersion) {
        return corrupt("format version " + std::to_string(version) + ", expected " +
                       std::to_string(kNavCacheVersion));
    }
    // The first check keeps this subtraction from wrapping. In a 100-byte file the payload is 60
    // bytes: a stored size of 64 means truncated, 56 means extra bytes.
    if (payloadSize != bytes.size() - kHeaderSize) {
        return corrupt(payloadSize > bytes.size() - kHeaderSize ? "truncated"
                                                                : "has bytes past its end");
    }
    auto payloadBytes = bytes.subspan(kHeaderSize);
    detail::Hasher check;
    check.bytes(payloadBytes);
    if (check.finish() != payloadHash) return corrupt("damaged (payload check failed)");
    if (inputHash != expectedHash) {
        NavCacheRead r;
        r.outcome = NavCacheOutcome::stale;
        r.error = "made from other geometry or settings";
        return r;
    }

    Reader in(payloadBytes);
    NavMesh::Layout layout;
    layout.origin = in.vec3();
    layout.tileWidth = in.f32();
    layout.tileDepth = in.f32();
    layout.maxTiles = in.i32();
    layout.maxPolys = in.i32();
    layout.boundsMin = in.vec3();
    layout.boundsMax = in.vec3();
    uint32_t tileCount = in.u32();
    // Failure is sticky, so one test covers all the layout reads and the tile count.
    if (in.failed) return corrupt("truncated layout");
    // Each tile takes at least its size field: a count beyond that is a lie.
    if (size_t(tileCount) > in.left() / 4) return corrupt("tile count past the end of the file");
    std::vector<std::span<const uint8_t>> tiles;
    tiles.reserve(tileCount);
    for (uint32_t i = 0; i < tileCount; ++i) {
        uint32_t size = in.u32();
        auto tile = in.take(size);
        in.skipPad4();
        // A failed size read yields zero and the reads after it fail as well, so one test per tile
        // is enough.
        if (in.failed) return corrupt("tile " + std::to_string(i) + " truncated");
        tiles.push_back(tile);
    }
    // A matching payload hash does not rule this out, since the hash covers any trailing bytes
    // too.
    if (in.left() != 0) return corrupt("has bytes after its last tile");
    NavBuildResult made = NavMesh::fromTiles(layout, tiles, inputHash);
    if (!made.mesh) return corrupt(made.error);
    NavCacheRead r;
    r.outcome = NavCacheOutcome::ok;
    r.mesh = std::move(made.mesh);
    return r;
}

NavLoadResult loadOrBuildNavMesh(const NavGeometry& geometry, const NavBuildSettings& settings,
                                 const DataFolder& folder, std::string_view path) {
    NavLoadResult result;
    // Runs before hashing and file access, so bad geometry is reported even when a cache file
    // exists.
    if (std::string why = geometry.validate(); !why.empty()) {
        result.error = why;
        return result;
    }
    const uint64_t hash = navInputHash(geometry, settings);
    FileRead file = folder.readFile(path, kNavCacheMaxBytes);
    if (file.outcome == ReadOutcome::missing) {
        result.cacheNote = "missing";
    } else if (file.outcome == ReadOutcome::unreadable) {
        result.cacheNote = "unreadable: " + file.error;
        result.cacheRefused = true;
    } else {
        NavCacheRead read = readNavCache(file.bytes, hash);
        if (read.outcome == NavCacheOutcome::ok) {
            result.mesh = std::move(read.mesh);
            result.source = NavSource::cache;
            return result;
        }
        result.cacheNote = read.outcome == NavCacheOutcome::stale ? "stale: " + read.error
                                                                  : "refused: " + read.error;
        // A stale file is an ordinary outcome and leaves the flag false; only a corrupt one sets
        // it here.
        result.cacheRefused = read.outcome == NavCacheOutcome::corrupt;
    }

    NavBuildResult built = NavMesh::build(geometry, settings);
    // A failed build returns before the write, leaving the existing cache file as it was.
    if (!built.mesh) {
        result.error = built.error;
        return result;
    }
    result.mesh = std::move(built.mesh);
    result.source = NavSource::built;
    std::vector<uint8_t> bytes = writeNavCache(*result.mesh);
    if (StorageStatus written = folder.writeFile(path, bytes); !written) {
        result.cacheWriteError = written.error;
    }
    return result;
}

NavLoadResult loadOrBuildNavMesh(const NavGeometry& geometry, const NavBuildSettings& settings,
                                 const std::filesystem::path& file) {
    std::filesystem::path parent = file.parent_path();
    // A bare file name has an empty parent and means the current directory: "a.nav" becomes folder
    // "." and path "a.nav".
    DataFolder folder(parent.empty() ? std::filesystem::path(".") : parent);
    return loadOrBuildNavMesh(geometry, settings, folder, file.filename().string());
}

}  // namespace plat::nav
