#include "platform/settings/settings_write_notice.h"

#include "platform/ui/ui_services.h"

#include <mutex>
#include <set>

namespace qel::settings {

void noteSettingsWrite(const std::filesystem::path& file, const std::string& failure) {
    static std::mutex guard;
    static std::set<std::filesystem::path> named;
    {
        const std::lock_guard lock(guard);
        if (failure.empty()) {
            named.erase(file);
            return;
        }
        if (!named.insert(file).second) return;
    }
    // Shown outside the lock: a message box runs the event loop, where
    // another settings write may come.
    ui::uiServices().messageBox("Settings could not be saved.\n" + failure, kSettingsWriteTitle, ui::Buttons::Ok,
                                ui::Icon::Warning);
}

}  // namespace qel::settings
