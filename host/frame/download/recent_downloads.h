// The files downloaded most recently, each with the load kind it was
// downloaded with, newest first, kept in the profile's "Recent File"
// section so that one command downloads the same file the same way again.
// The File menu shows them; this list holds no menu itself.
#pragma once

#include "platform/portable_types.h"

#include <cstdint>
#include <string>
#include <vector>

namespace qel::host {

struct RecentDownload {
    std::string file;
    std::int32_t mode = 0;
};

inline constexpr int kRecentDownloadMaximum = 16;
// The command of the newest entry; the others follow it.
inline constexpr int kFirstRecentCommand = 41009;

class QEL_EXPORT RecentDownloadList {
public:
    // At most 16. While the program starts, also reads how many entries the
    // profile holds ("FileNumValid"; the maximum when never written).
    void SetSize(int size);
    void ReadList();
    void WriteList();
    // The new entry goes to the top; the same file (any letter case) with
    // the same kind moves there, and the oldest one falls off a full list.
    int Add(const char* file, std::int32_t mode);
    const RecentDownload* GetAt(int index) const;
    int RemoveAt(int index);
    int size() const { return static_cast<int>(entries_.size()); }
    int maximum() const { return maximum_; }
    // What the end of the run writes: the number of entries the profile holds.
    void saveCount();
    void clear() { entries_.clear(); }

private:
    std::vector<RecentDownload> entries_;
    int maximum_ = 0;
    int savedCount_ = -1;
};

QEL_EXPORT RecentDownloadList& recentDownloads();

}  // namespace qel::host

// Sets the list's size from the core's recent-file setting and reads it.
QEL_EXPORT void LoadStdProfileSettings(int count);
// Downloads the recent entry of a command (41009 the newest); 1 on success or
// when there is no such entry, 0 when the download failed, after which the
// entry leaves the list when "Recent File" "RemoveMenuFailed" is 1.
QEL_EXPORT int FileMru(int commandId);
