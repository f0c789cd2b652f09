// The script window's typed commands: at most 100, oldest first, browsed with
// Up and Down from the command edit, kept in a plain text file between runs.
#pragma once

#include "platform/portable_types.h"
#include "platform/system/atomic_file_write.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace qel::host {

inline constexpr std::size_t kMaxHistoryEntries = 100;
// Loading and saving both keep this many entries when "HistroyCount" is absent.
inline constexpr int kDefaultHistoryCount = 100;
// Twice what the longest history takes; a larger file is none of ours.
inline constexpr std::uint64_t kMaxHistoryFileBytes = std::uint64_t(1) << 20;

class QEL_EXPORT CommandHistory {
public:
    // Without `addSame` an equal earlier entry moves to the end instead of
    // being added a second time.
    void add(const std::string& text, bool addSame);
    const std::vector<std::string>& entries() const { return entries_; }
    std::size_t size() const { return entries_.size(); }

    // Up goes to older entries, Down to newer ones; neither goes past an end.
    // Nothing with an empty history.
    std::optional<std::string> browseUp();
    std::optional<std::string> browseDown();
    void stopBrowsing() { position_ = -1; }
    int browsePosition() const { return position_; }

    // At most `count` lines, one entry each; longer lines are cut to what a
    // command may hold. A file that cannot be read gives an empty history
    // and "<file>: <reason>"; an absent one gives nothing to say.
    std::string load(const std::filesystem::path& file, int count);
    // Keeps the newest `count` entries and writes them anew, replacing the
    // file whole: a failure (a full disk, no regular file at the path)
    // leaves the old file as it was and names the file and the reason.
    system::FileWriteResult save(const std::filesystem::path& file, int count);

private:
    std::optional<std::string> show();

    std::vector<std::string> entries_;
    int position_ = -1;
};

}  // namespace qel::host
