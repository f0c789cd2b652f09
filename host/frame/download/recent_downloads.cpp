/*
 * Connects the application's recent-download list with the loader: one function sizes and reads
 * the list, another downloads the entry a menu command stands for.
 */
#include "host/frame/download/recent_downloads.h"

#include "host/frame/download/load_file.h"
#include "host/frame/profile/profile_functions.h"
#include "host/frame/app/vqb_core_app.h"

#include <string>

namespace qel::host {

CRecentDownloadList& recentDownloads() { return vqbApp().RecentDownloads(); }

}  // namespace qel::host

void LoadStdProfileSettings(int count) {
    auto& list = qel::host::recentDownloads();
    list.SetSize(count);
    list.ReadList();
}

int FileMru(int commandId) {
    auto& list = qel::host::recentDownloads();
    // Command 41009 gives index 0, the newest entry, and 41011 gives index 2.
    const int index = commandId - static_cast<int>(qel::host::kFirstRecentDownload);
    const qel::host::RecentDownloadEntry* entry = list.GetAt(index);
    if (!entry) return 1;
    // The whole name: a shortened one would name another file.
    if (Utility::LoadFile(entry->file.c_str(), entry->mode) == 1) return 1;
    if (AfxGetProfileInt("Recent File", "RemoveMenuFailed", 0, nullptr) == 1) list.RemoveAt(index);
    return 0;
}
