// The recent-download list as the command language and the download
// functions reach it: the application's one list of the files downloaded
// most recently, each with its load mode.
#pragma once

#include "host/frame/templates/recent_downloads.h"
#include "platform/portable_types.h"

namespace qel::host {

// The application's list (`CVqbCoreApp::RecentDownloads`).
QEL_EXPORT CRecentDownloadList& recentDownloads();

}  // namespace qel::host

// Sets the list's size from the core's recent-file setting and reads it from
// the application's profile.
QEL_EXPORT void LoadStdProfileSettings(int count);
// Downloads the recent entry of a command (41009 the newest); 1 on success or
// when there is no such entry, 0 when the download failed, after which the
// entry leaves the list when "Recent File" "RemoveMenuFailed" is 1.
QEL_EXPORT int FileMru(int commandId);
