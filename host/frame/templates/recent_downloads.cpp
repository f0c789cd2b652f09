/*
 * Keeps the list newest first in memory and copies it to and from numbered profile keys. SetSize
 * with `starting` set must run before the first ReadList, which reads no more entries than the
 * saved count and the maximum allow. Add and RemoveAt change memory alone; WriteList stores the
 * entries and WriteCount, separately, how many there are.
 */
#include "host/frame/templates/recent_downloads.h"

#include "host/frame/app/vqb_core_app.h"
#include "platform/settings/private_profile.h"

#include <strings.h>

#include <algorithm>

namespace qel::host {

namespace {
constexpr const char* kSection = "Recent File";

std::string fileKey(int i) { return "file" + std::to_string(i); }
std::string modeKey(int i) { return "mode" + std::to_string(i); }
}  // namespace

std::filesystem::path CRecentDownloadList::profileFile() const {
    return profile_.empty() ? vqbApp().ProfilePath() : profile_;
}

void CRecentDownloadList::SetSize(int n) { SetSize(n, vqbApp().IsInitial() != 0); }

void CRecentDownloadList::SetSize(int n, bool starting) {
    maximum_ = std::clamp(n, 0, kMostRecentDownloads);
    if (!starting) return;
    // -1 stands for a profile without a saved count; the maximum alone then bounds the reading.
    savedCount_ = settings::PrivateProfile(profileFile()).getInt(kSection, "FileNumValid", -1);
    if (savedCount_ == -1) savedCount_ = maximum_;
}

void CRecentDownloadList::ReadList() {
    entries_.clear();
    const settings::PrivateProfile profile(profileFile());
    for (int i = 1; i <= std::min(savedCount_, maximum_); ++i) {
        std::string file = profile.getString(kSection, fileKey(i), "");
        if (file.empty()) break;
        // A list saved with a file twice (in two load kinds) shows it once,
        // as its newer entry.
        const bool listed = std::any_of(entries_.begin(), entries_.end(), [&](const RecentDownloadEntry& e) {
            return ::strcasecmp(e.file.c_str(), file.c_str()) == 0;
        });
        if (!listed) entries_.push_back({std::move(file), profile.getInt(kSection, modeKey(i), 0)});
    }
}

void CRecentDownloadList::WriteList() {
    settings::PrivateProfile profile(profileFile());
    // Keys count from 1, entries from 0. Keys beyond the list's size are not removed from the
    // profile; the saved count is what keeps a later ReadList from them.
    for (int i = 1; i <= size(); ++i) {
        const RecentDownloadEntry& entry = entries_[static_cast<std::size_t>(i - 1)];
        profile.putString(kSection, fileKey(i), entry.file);
        profile.putString(kSection, modeKey(i), std::to_string(entry.mode));
    }
    savedCount_ = size();
}

void CRecentDownloadList::WriteCount() {
    const auto profile = profileFile();
    if (profile.empty()) return;
    settings::PrivateProfile(profile).putString(kSection, "FileNumValid", std::to_string(size()));
}

int CRecentDownloadList::Add(const char* file, int loadMode) {
    if (file == nullptr) return 1;
    // Copied before anything is erased, so `file` may even point into an entry that goes below.
    RecentDownloadEntry entry{file, loadMode};
    const auto same = std::find_if(entries_.begin(), entries_.end(), [&](const RecentDownloadEntry& e) {
        return ::strcasecmp(e.file.c_str(), file) == 0;
    });
    if (same != entries_.end() && same == entries_.begin() && same->mode == loadMode) return 1;
    if (same != entries_.end()) {
        entries_.erase(same);
    } else if (size() >= maximum_ && maximum_ > 0) {
        // Makes room for the new entry: with a maximum of 4 and 4 entries, index 3 goes and the
        // insert brings the size back to 4.
        entries_.erase(entries_.begin() + (maximum_ - 1), entries_.end());
    }
    entries_.insert(entries_.begin(), std::move(entry));
    return 1;
}

// The pointer goes into the vector, so it holds only until the list next changes; an index out of
// range gives null.
const RecentDownloadEntry* CRecentDownloadList::GetAt(int index) const {
    return index >= 0 && index < size() ? &entries_[static_cast<std::size_t>(index)] : nullptr;
}

int CRecentDownloadList::RemoveAt(int index) {
    if (index < 0 || index >= size()) return 0;
    entries_.erase(entries_.begin() + index);
    return 1;
}

std::string abbreviatedFileName(const std::string& name) {
    constexpr std::size_t kMaxLength = 25;
    constexpr int kLeading = 1;
    constexpr int kTrailing = 3;
    if (name.size() <= kMaxLength) return name;
    std::vector<std::size_t> slashes;
    for (std::size_t i = 2; i < name.size(); ++i) {
        if (name[i] == '/') slashes.push_back(i);
    }
    if (static_cast<int>(slashes.size()) <= kLeading + kTrailing) return name;
    // For "/home/user/projects/board/src/main.abs" the slashes are 5, 10, 19, 25 and 29, the
    // leading one being passed over by the start at 2. The cut runs from 5 to 19 and gives
    // "/home/.../board/src/main.abs".
    const std::size_t first = slashes[kLeading - 1];
    const std::size_t last = slashes[slashes.size() - kTrailing];
    std::string result = name.substr(0, first) + "/..." + name.substr(last);
    // Short folders gain nothing: "/a/b" is as long as the "/..." that would replace it, and the
    // name then stays whole.
    return result.size() < name.size() ? result : name;
}

}  // namespace qel::host
