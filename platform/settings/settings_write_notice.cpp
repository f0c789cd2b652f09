#include "platform/settings/settings_write_notice.h"

#include "platform/ui/ui_services.h"

#include <mutex>
#include <set>
#include <system_error>

namespace qel::settings {
namespace {

struct NamedFiles {
    std::mutex guard;
    std::set<std::filesystem::path> files;
};

NamedFiles& namedFiles() {
    static NamedFiles named;
    return named;
}

NamedFiles& lockedFiles() {
    static NamedFiles named;
    return named;
}

// One file however a writer spells its path.
std::filesystem::path sameFile(const std::filesystem::path& file) {
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(file, error);
    return (error ? file : absolute).lexically_normal();
}

}  // namespace

void noteSettingsWrite(const std::filesystem::path& file, const std::string& failure) {
    NamedFiles& named = namedFiles();
    const std::filesystem::path key = sameFile(file);
    {
        const std::lock_guard lock(named.guard);
        if (failure.empty()) {
            named.files.erase(key);
            return;
        }
        if (!named.files.insert(key).second) return;
    }
    // Shown outside the lock: a message box runs the event loop, where
    // another settings write may come.
    ui::uiServices().messageBox("Settings could not be saved.\n" + failure, kSettingsWriteTitle, ui::Buttons::Ok,
                                ui::Icon::Warning);
}

void noteSettingsLockKept(const std::filesystem::path& file, const std::string& holder) {
    NamedFiles& named = lockedFiles();
    {
        const std::lock_guard lock(named.guard);
        if (!named.files.insert(sameFile(file)).second) return;
    }
    // The holder named, so that the person knows which program to end or
    // let go on.
    const std::string who = holder.empty() ? "" : " (" + holder + ")";
    ui::uiServices().messageBox("Another program keeps " + file.string() + " locked" + who +
                                    ".\nSettings are read and saved without waiting for it.",
                                kSettingsWriteTitle, ui::Buttons::Ok, ui::Icon::Warning);
}

void nameSettingsFailuresAgain() {
    NamedFiles& named = namedFiles();
    const std::lock_guard lock(named.guard);
    named.files.clear();
}

}  // namespace qel::settings
