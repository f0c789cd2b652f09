// The records one look-up or iteration start gathered, with the position the
// matching Next operation continues from.
#pragma once

#include <cstddef>
#include <vector>

namespace qel::core::cppdb {

template <class Record>
class ResultList {
public:
    void clear() {
        records_.clear();
        cursor_ = 0;
    }
    void append(const Record* record) { records_.push_back(record); }

    // The first gathered record; nothing (and the cursor at the end) when
    // nothing was gathered.
    const Record* first() {
        cursor_ = 0;
        return records_.empty() ? nullptr : records_.front();
    }
    // One record on; past the last the list is emptied and every further
    // call gives nothing.
    const Record* next() {
        if (cursor_ >= records_.size()) return nullptr;
        if (++cursor_ >= records_.size()) {
            clear();
            return nullptr;
        }
        return records_[cursor_];
    }

private:
    std::vector<const Record*> records_;
    std::size_t cursor_ = 0;
};

}  // namespace qel::core::cppdb
