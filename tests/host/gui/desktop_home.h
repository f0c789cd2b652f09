// One user's home for desktop sessions in child processes: per-user settings
// and runtime folders of its own, the settings `scripts/run --desktop`
// writes with the link to a qelvarsim, and the example program. A copy of a
// home is the same user's saved state in a folder of its own, so that many
// sessions can start from one state at once.
#pragma once

#include "tests/host/gui/desktop_session.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace qel::host::test {

class DesktopHome {
public:
    // A home in the folder (made when missing) with the example program
    // built by gcc -m32; nullopt with `why` when that cannot be done.
    static std::optional<DesktopHome> make(const std::filesystem::path& folder, std::string& why);

    // The settings of a newcomer's run linked to the simulator that printed
    // the line ("listening on 127.0.0.1:N (HEX)"), keeping what the user
    // saves in this home; false when they could not be written.
    bool writeNewcomerSettings(const std::string& simulatorLine);
    // The saved settings linked to another simulator instead.
    bool relink(const std::string& simulatorLine);
    // This home's saved state in another folder: every file copied, and
    // this home's folder named in the settings replaced by the copy's.
    std::optional<DesktopHome> copyTo(const std::filesystem::path& folder, std::string& why) const;

    const std::filesystem::path& folder() const { return folder_; }
    std::filesystem::path settingsFile() const { return settingsFolder() / "qelvar.ini"; }
    std::filesystem::path settingsFolder() const { return folder_ / "config" / "qelvar" / "desktop-run"; }
    std::filesystem::path program() const { return settingsFolder() / "first_program.elf"; }
    // The session files with the report and screenshot under these names.
    SessionFiles sessionFiles(const std::filesystem::path& report, const std::filesystem::path& screenshot) const;
    // XDG_CONFIG_HOME and XDG_RUNTIME_DIR of this home, as "NAME=value".
    std::vector<std::string> environment() const;

private:
    explicit DesktopHome(std::filesystem::path folder) : folder_(std::move(folder)) {}
    bool makeFolders(std::string& why) const;

    std::filesystem::path folder_;
};

}  // namespace qel::host::test
