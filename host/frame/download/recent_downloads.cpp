#include "host/frame/download/recent_downloads.h"

#include "host/frame/download/load_file.h"
#include "host/frame/profile_functions.h"
#include "host/frame/vqb_core_app.h"

#include <algorithm>
#include <strings.h>

namespace qel::host {
namespace {

constexpr const char* kSection = "Recent File";
constexpr std::uint32_t kMaxFileName = 1024;

std::string key(const char* prefix, int number) { return prefix + std::to_string(number); }

}  // namespace

void RecentDownloadList::SetSize(int size) {
    maximum_ = std::clamp(size, 0, kRecentDownloadMaximum);
    if (vqbApp().IsInitial()) {
        savedCount_ = static_cast<int>(AfxGetProfileInt(kSection, "FileNumValid", -1, nullptr));
        if (savedCount_ == -1) savedCount_ = maximum_;
    }
}

void RecentDownloadList::ReadList() {
    entries_.clear();
    const int count = std::min(savedCount_, maximum_);
    for (int i = 1; i <= count; ++i) {
        char file[kMaxFileName] = {};
        AfxGetProfileString(kSection, key("file", i).c_str(), "", file, sizeof file, nullptr);
        if (!*file) break;
        const auto mode = static_cast<std::int32_t>(AfxGetProfileInt(kSection, key("mode", i).c_str(), 0, nullptr));
        entries_.push_back({file, mode});
    }
}

void RecentDownloadList::WriteList() {
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        const int number = static_cast<int>(i) + 1;
        AfxWriteProfileString(kSection, key("file", number).c_str(), entries_[i].file.c_str(), nullptr);
        AfxWriteProfileString(kSection, key("mode", number).c_str(), std::to_string(entries_[i].mode).c_str(),
                              nullptr);
    }
    savedCount_ = size();
}

int RecentDownloadList::Add(const char* file, std::int32_t mode) {
    RecentDownload entry{file ? file : "", mode};
    const auto same = std::find_if(entries_.begin(), entries_.end(), [&](const RecentDownload& old) {
        return old.mode == mode && ::strcasecmp(old.file.c_str(), entry.file.c_str()) == 0;
    });
    if (same != entries_.end()) {
        if (same == entries_.begin()) return 1;
        entries_.erase(same);
    } else if (size() >= maximum_ && maximum_ > 0) {
        entries_.resize(static_cast<std::size_t>(maximum_ - 1));
    }
    entries_.insert(entries_.begin(), std::move(entry));
    return 1;
}

const RecentDownload* RecentDownloadList::GetAt(int index) const {
    if (index < 0 || index >= size()) return nullptr;
    return &entries_[static_cast<std::size_t>(index)];
}

int RecentDownloadList::RemoveAt(int index) {
    if (index < 0 || index >= size()) return 0;
    entries_.erase(entries_.begin() + index);
    return 1;
}

void RecentDownloadList::saveCount() {
    if (!vqbApp().IsInitial()) AfxWriteProfileInt(kSection, "FileNumValid", size(), nullptr);
}

RecentDownloadList& recentDownloads() {
    static RecentDownloadList list;
    return list;
}

}  // namespace qel::host

void LoadStdProfileSettings(int count) {
    auto& list = qel::host::recentDownloads();
    list.SetSize(count);
    list.ReadList();
}

int FileMru(int commandId) {
    auto& list = qel::host::recentDownloads();
    const int index = commandId - qel::host::kFirstRecentCommand;
    const qel::host::RecentDownload* entry = list.GetAt(index);
    if (!entry) return 1;
    const std::string file = entry->file.substr(0, 1023);
    if (Utility::LoadFile(file.c_str(), entry->mode) == 1) return 1;
    if (AfxGetProfileInt("Recent File", "RemoveMenuFailed", 0, nullptr) == 1) list.RemoveAt(index);
    return 0;
}
