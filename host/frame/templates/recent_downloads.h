// The program files downloaded most recently, each with the load mode it
// was downloaded with, so that one File-menu command downloads the same file
// the same way again. Kept in the profile's "Recent File" section.
#pragma once

#include "platform/portable_types.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace qel::host {

inline constexpr std::uint32_t kFirstRecentDownload = 41009;
inline constexpr int kMostRecentDownloads = 16;

struct RecentDownloadEntry {
    std::string file;
    std::int32_t mode = 0;
};

class QEL_EXPORT CRecentDownloadList {
public:
    // Without a profile of its own the list works on the application's.
    explicit CRecentDownloadList(std::filesystem::path profile = {}) : profile_(std::move(profile)) {}

    void SetProfile(std::filesystem::path profile) { profile_ = std::move(profile); }
    // At most 16. While `starting`, the saved count is read too.
    void SetSize(int n, bool starting);
    // The same, starting while the application is.
    void SetSize(int n);
    void ReadList();
    void WriteList();
    // Writes the number of entries as the saved count (at the end of a run).
    void WriteCount();
    // Puts the file at the top with the mode it was downloaded with now: a
    // file is listed once, as the menu shows only its name, and its entry
    // downloads it as the latest download did.
    int Add(const char* file, int loadMode);
    const RecentDownloadEntry* GetAt(int index) const;
    int RemoveAt(int index);

    int size() const { return static_cast<int>(entries_.size()); }
    int maximum() const { return maximum_; }
    void clear() { entries_.clear(); }

private:
    std::filesystem::path profileFile() const;

    std::filesystem::path profile_;
    std::vector<RecentDownloadEntry> entries_;
    int maximum_ = 0;
    int savedCount_ = 0;
};

// The name as the File menu shows it: at most 25 characters kept whole,
// else the first folder, "/..." and the last three elements.
QEL_EXPORT std::string abbreviatedFileName(const std::string& name);

}  // namespace qel::host
