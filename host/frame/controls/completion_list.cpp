/*
 * Picks the entries that begin with the typed text and collects their values in the same order.
 * buildMatches walks the list through rewind and next, so it moves the read position that outside
 * callers of next share.
 */
#include "host/frame/controls/completion_list.h"

namespace qel::host {

namespace {

std::uint32_t at(const std::vector<std::uint32_t>& values, std::size_t i) {
    // A data set shorter than the list gives 0 for the entries beyond it.
    return i < values.size() ? values[i] : 0;
}

}  // namespace

void CompletionList::clearMatchedData() {
    matchedA_.clear();
    matchedB_.clear();
}

int CompletionList::next(std::string& entry) {
    if (readPosition_ >= full.size()) {
        entry.clear();
        return 0;
    }
    entry = full[readPosition_++];
    return 1;
}

bool CompletionList::isMatch(const std::string& typed, const std::string& entry) {
    return entry.compare(0, typed.size(), typed) == 0 && entry.size() >= typed.size();
}

bool CompletionList::isShortening(const std::string& typed) const {
    // The previous text takes the entry's place: after "main", "mai" is a shortening and "mains"
    // is not. Empty text always is one.
    return isMatch(typed, lastText);
}

int CompletionList::buildMatches(const std::string& typed, std::vector<std::string>& matches,
                                 bool firstOnly) {
    matches.clear();
    clearMatchedData();
    if (typed.empty()) return 0;
    int count = 0;
    rewind();
    std::string entry;
    while (next(entry)) {
        if (!isMatch(typed, entry)) continue;
        // next has already stepped past the entry, so the first one is read with the position at 1
        // and has index 0.
        const std::size_t index = readPosition_ - 1;
        matches.push_back(entry);
        if (useA) matchedA_.push_back(at(dataA, index));
        if (useB) matchedB_.push_back(at(dataB, index));
        ++count;
        if (firstOnly) break;
    }
    return count;
}

std::uint32_t CompletionList::fullData(std::size_t i) const {
    // If both sets are in use, the first one wins.
    return useA ? at(dataA, i) : at(dataB, i);
}

std::uint32_t CompletionList::matchData(std::size_t i) const {
    return useA ? at(matchedA_, i) : at(matchedB_, i);
}

}  // namespace qel::host
