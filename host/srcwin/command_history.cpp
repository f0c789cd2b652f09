/*
 * Keeps typed commands oldest first, with a browse position that counts back from the newest: 0 is
 * the newest, -1 means not browsing. Adding and saving leave the position as it is, so
 * stopBrowsing must be called for the next Up to start at the newest entry again.
 */
#include "host/srcwin/command_history.h"

#include "host/srcwin/script_interpreter.h"
#include "platform/system/bounded_file_reader.h"

#include <algorithm>

namespace qel::host {

void CommandHistory::add(const std::string& text, bool addSame) {
    if (!addSame) {
        const auto found = std::find(entries_.rbegin(), entries_.rend(), text);
        // The base of the next reverse iterator is the found entry itself; found.base() would
        // point one past it. Erasing before the size check means a repeated command costs a full
        // history no other entry.
        if (found != entries_.rend()) entries_.erase(std::next(found).base());
    }
    if (entries_.size() >= kMaxHistoryEntries) entries_.erase(entries_.begin());
    entries_.push_back(text);
}

std::optional<std::string> CommandHistory::show() {
    const int count = static_cast<int>(entries_.size());
    // Needs a non-empty history, else the upper bound would be -1; both callers check. Down from
    // -1 also lands on the newest entry.
    position_ = std::clamp(position_, 0, count - 1);
    return entries_[static_cast<std::size_t>(count - 1 - position_)];
}

std::optional<std::string> CommandHistory::browseUp() {
    if (entries_.empty()) return std::nullopt;
    ++position_;
    return show();
}

std::optional<std::string> CommandHistory::browseDown() {
    if (entries_.empty()) return std::nullopt;
    --position_;
    return show();
}

std::string CommandHistory::load(const std::filesystem::path& file, int count) {
    entries_.clear();
    position_ = -1;
    system::BoundedFileReader reader(file, kMaxHistoryFileBytes);
    std::string line;
    while (static_cast<int>(entries_.size()) < count && reader.readLine(line, kMaxScriptLine)) {
        if (entries_.size() >= kMaxHistoryEntries) entries_.erase(entries_.begin());
        entries_.push_back(line);
    }
    // No history yet is no failure.
    return reader.missing() ? std::string() : reader.failure();
}

system::FileWriteResult CommandHistory::save(const std::filesystem::path& file, int count) {
    // A negative count becomes 0 first, as the cast would turn it into a huge number.
    const std::size_t keep = static_cast<std::size_t>(std::max(count, 0));
    if (entries_.size() > keep) {
        entries_.erase(entries_.begin(),
                       entries_.begin() + static_cast<std::ptrdiff_t>(entries_.size() - keep));
    }
    std::string text;
    for (const std::string& entry : entries_) text.append(entry).append("\n");
    // Only a regular file: a FIFO in its place would hold the window's close.
    return system::writeFileContents(file, text, system::OtherFiles::Refused);
}

}  // namespace qel::host
