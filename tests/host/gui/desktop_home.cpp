/*
 * Builds and maintains a folder tree on disk that serves a child desktop session as its user's
 * home. The object holds just the root path; settings, program and runtime folder live on disk,
 * and nothing here removes them. Making a home comes first, because writing the settings needs
 * their folder to exist. A copy starts with the original's simulator link, so relink it afterwards
 * if it needs its own.
 */
#include "tests/host/gui/desktop_home.h"

#include "platform/settings/private_profile.h"
#include "tests/support/desktop_start_files.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <system_error>

namespace qel::host::test {
namespace {

namespace fs = std::filesystem;

// The port in brackets of the simulator's first line, as the profile keeps it.
std::string lanPort(const std::string& simulatorLine) {
    const auto open = simulatorLine.find('(');
    const auto close = simulatorLine.find(')', open == std::string::npos ? 0 : open);
    if (open == std::string::npos || close == std::string::npos) return {};
    return simulatorLine.substr(open + 1, close - open - 1);
}

std::string readAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void replaceAll(std::string& text, const std::string& from, const std::string& to) {
    // An empty pattern matches everywhere, so the loop would not end.
    if (from.empty()) return;
    // Resumes behind the inserted text; otherwise replacing "/tmp/a" by "/tmp/a/b" would match its
    // own result forever.
    for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

}  // namespace

std::optional<DesktopHome> DesktopHome::make(const fs::path& folder, std::string& why) {
    DesktopHome home(folder);
    if (!home.makeFolders(why)) return std::nullopt;
    const std::string build = "'" QELVAR_SOURCE_DIR "/examples/build_first_program.sh' '" +
                              home.program().string() + "' >/dev/null 2>&1";
    if (std::system(build.c_str()) != 0) {
        why = "gcc -m32 is not usable here";
        return std::nullopt;
    }
    return home;
}

bool DesktopHome::makeFolders(std::string& why) const {
    std::error_code error;
    fs::create_directories(settingsFolder(), error);
    // Each step runs only while no error is set, since a later success would clear the code and
    // hide the first failure. Folders that exist already are no error.
    if (!error) fs::create_directories(folder_ / "runtime", error);
    if (!error) fs::permissions(folder_ / "runtime", fs::perms::owner_all, error);
    if (error) why = "cannot make the folders of " + folder_.string() + ": " + error.message();
    return !error;
}

bool DesktopHome::writeNewcomerSettings(const std::string& simulatorLine) {
    const std::string settings = qel::test::desktopRunSettings(QELVAR_BIN_DIR, simulatorLine);
    if (settings.empty()) return false;
    return static_cast<bool>(std::ofstream(settingsFile()) << settings);
}

bool DesktopHome::relink(const std::string& simulatorLine) {
    const std::string port = lanPort(simulatorLine);
    // Without a port the saved file stays untouched.
    return !port.empty() && settings::PrivateProfile(settingsFile()).putString("PARLEX", "LANPORT", port);
}

std::optional<DesktopHome> DesktopHome::copyTo(const fs::path& folder, std::string& why) const {
    DesktopHome copy(folder);
    std::error_code error;
    fs::create_directories(folder, error);
    // Only config is copied, and a file already present in the target makes this fail. The runtime
    // folder is made new below, as it belongs to a running session.
    if (!error) fs::copy(folder_ / "config", folder / "config", fs::copy_options::recursive, error);
    if (error) {
        why = "cannot copy " + folder_.string() + " to " + folder.string() + ": " + error.message();
        return std::nullopt;
    }
    if (!copy.makeFolders(why)) return std::nullopt;
    std::string text = readAll(settingsFile());
    // The saved text holds absolute paths, which would otherwise lead the copy's session back into
    // this home.
    replaceAll(text, folder_.string(), folder.string());
    if (!(std::ofstream(copy.settingsFile(), std::ios::binary | std::ios::trunc) << text)) {
        why = "cannot write " + copy.settingsFile().string();
        return std::nullopt;
    }
    return copy;
}

SessionFiles DesktopHome::sessionFiles(const fs::path& report, const fs::path& screenshot) const {
    return {settingsFolder(), program(), report, screenshot};
}

std::vector<std::string> DesktopHome::environment() const {
    // Returned rather than set in this process, so that sessions of several homes can differ.
    return {"XDG_CONFIG_HOME=" + (folder_ / "config").string(), "XDG_RUNTIME_DIR=" + (folder_ / "runtime").string()};
}

}  // namespace qel::host::test
