#pragma once
// Whether two worlds are the same records: the same bytes when written again and the same
// objects shared. Used by the tests and by the fuzz target, so it needs no test framework.

#include <algorithm>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "game/save/SaveData.h"

namespace save_test {

// Which objects of a world are one object: every profile, array and item text in the order a
// walk meets them, each as the index of the first place it was met (or -1 for a null).
class Sharing {
  public:
    explicit Sharing(const SaveData& world) {
        for (const auto& p : world.AllPlayerData) {
            if (!note(p.get())) continue;
            items(p->inventory.get());
            note(p->effects.get());
            note(p->hotbar.get());
            items(p->clothing.get());
        }
    }
    const std::vector<int64_t>& order() const { return order_; }

  private:
    // Whether p is met for the first time.
    bool note(const void* p) {
        if (!p) {
            order_.push_back(-1);
            return false;
        }
        auto [it, fresh] = first_.try_emplace(p, int64_t(order_.size()));
        order_.push_back(it->second);
        return fresh;
    }
    void items(const plat::ValueArray* array) {
        if (!note(array)) return;
        for (const plat::Value& v : *array) {
            switch (v.kind()) {
                case plat::Value::Kind::String:
                    note(v.asString());
                    break;
                case plat::Value::Kind::IntArray:
                    note(v.intArrayData());
                    break;
                case plat::Value::Kind::StringArray:
                    note(v.stringArrayData());
                    break;
                case plat::Value::Kind::Array:
                    items(v.arrayData());
                    break;
                default:
                    break;
            }
        }
    }

    std::unordered_map<const void*, int64_t> first_;
    std::vector<int64_t> order_;
};

// The first difference between two worlds' records, empty when they are the same: the same
// bytes when written again (the encoder keeps the list's capacity and version and the arrays
// and profiles held twice, but merges equal strings), and the same objects shared.
inline std::string recordsDiffer(const SaveData& a, const SaveData& b) {
    Encoded x = encodeRecord(a);
    Encoded y = encodeRecord(b);
    if (x.error != y.error) {
        return "written again: '" + x.error + "' against '" + y.error + "'";
    }
    if (x.bytes != y.bytes) {
        auto at = std::mismatch(x.bytes.begin(), x.bytes.end(), y.bytes.begin(), y.bytes.end());
        return "written again, " + std::to_string(x.bytes.size()) + " bytes against " +
               std::to_string(y.bytes.size()) + ", first difference at byte " +
               std::to_string(at.first - x.bytes.begin());
    }
    if (Sharing(a).order() != Sharing(b).order()) return "the records share objects differently";
    return {};
}

}  // namespace save_test
