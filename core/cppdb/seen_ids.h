// The ids one walk over records has met. A walk mostly meets a handful, kept
// in a vector and looked through; a longer one goes on in a hash set. Cleared
// between walks without giving back its room, and without sweeping the hash
// set's buckets when the walk never needed it.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <unordered_set>
#include <vector>

namespace qel::core::cppdb {

class SeenIds {
public:
    static constexpr std::size_t kFew = 32;

    // True when the id is new to this walk.
    bool insert(std::uint32_t id) {
        if (!many_.empty()) return many_.insert(id).second;
        if (std::find(few_.begin(), few_.end(), id) != few_.end()) return false;
        if (few_.size() < kFew) {
            few_.push_back(id);
            return true;
        }
        many_.insert(few_.begin(), few_.end());
        return many_.insert(id).second;
    }

    void clear() {
        few_.clear();
        if (!many_.empty()) many_.clear();
    }

private:
    std::vector<std::uint32_t> few_;
    std::unordered_set<std::uint32_t> many_;
};

}  // namespace qel::core::cppdb
