/*
 * Sorts out what a dropped file does by working from its extension to its contents. decideDrop
 * tries the load lists first, then asks LookupDropWindow for an associated window, and only then
 * examines the path itself for a source window. Both later stages call isBinaryFile, which reads
 * from the disk, so it comes last in each condition. The DropAssociations object carries the
 * association file's path from one drop to the next.
 */
#include "host/frame/drops/drop_rules.h"

#include "platform/settings/private_profile.h"
#include "platform/system/regular_file.h"

#include <strings.h>

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

namespace qel::host {

// The directory is cut off first, so a dot in a folder name doesn't count: "/a.b/readme" gives "",
// "x.tar.gz" gives "gz".
std::string dropExtension(std::string_view path) {
    const auto slash = path.rfind('/');
    const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    const auto dot = name.rfind('.');
    return dot == std::string_view::npos ? std::string() : std::string(name.substr(dot + 1));
}

bool isBinaryFile(const std::filesystem::path& path) {
    // A FIFO or a device is no text: reading one could wait or never end.
    std::string reason;
    const system::UniqueFd fd = system::openRegularFile(path, reason);
    // errno must still be that of the failed open, so no other call may come between the two
    // lines.
    if (!fd) return errno == EINVAL;
    char chunk[4096];
    // Stops at the first zero byte; a text file is read to its end.
    for (;;) {
        const ssize_t got = ::read(fd.get(), chunk, sizeof chunk);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return false;
        if (std::memchr(chunk, '\0', std::size_t(got))) return true;
    }
}

int DropAssociations::LookupDropWindow(const char* path, int* windowId) {
    if (path == nullptr) return 0;
    const std::string extension = dropExtension(path);
    if (extension.empty()) return 0;
    if (!file_) file_ = locate_ ? locate_() : std::filesystem::path();
    std::error_code ec;
    if (file_->empty() || !std::filesystem::is_regular_file(*file_, ec)) {
        // Forgetting the path makes the next drop call locate_ again, so an association file
        // created later is found.
        file_.reset();
        return 0;
    }
    // Section names are compared without regard to case.
    const settings::PrivateProfile associations(*file_);
    const int id = associations.getInt(extension, "WindowID", 0);
    // Written before the checks below, so a caller must go by the return value: a binary file
    // refused under IsText still leaves its window id here.
    if (windowId) *windowId = id;
    if (id == 0) return 0;
    if (associations.getInt(extension, "IsText", 0) == 1 && isBinaryFile(path)) return 0;
    return 1;
}

namespace {

bool listed(const std::vector<std::string>& list, const std::string& extension) {
    for (const std::string& entry : list) {
        if (::strcasecmp(entry.c_str(), extension.c_str()) == 0) return true;
    }
    return false;
}

}  // namespace

DropAction decideDrop(const std::string& path, bool stopped, const LoadableExtensions& loadable,
                      DropAssociations& associations) {
    const std::string extension = dropExtension(path);
    // The first matching list wins: an extension in both programs and symbols gives mode 4, not 5.
    if (stopped && !extension.empty()) {
        if (listed(loadable.programs, extension)) return {DropAction::Kind::Download, kLoadProgramMode, 0};
        if (listed(loadable.memoryImages, extension)) return {DropAction::Kind::Download, kLoadMemoryMode, 0};
        if (listed(loadable.symbols, extension)) return {DropAction::Kind::Download, kLoadSymbolsMode, 0};
    }
    int windowId = 0;
    if (associations.LookupDropWindow(path.c_str(), &windowId) == 1)
        return {DropAction::Kind::OpenWindow, 0, static_cast<std::uint32_t>(windowId)};
    std::error_code ec;
    // A path that cannot be examined counts as a folder: nothing opens.
    const auto status = std::filesystem::status(path, ec);
    if (ec || std::filesystem::is_directory(status) || isBinaryFile(path)) return {};
    return {DropAction::Kind::OpenSource, 0, 0};
}

}  // namespace qel::host
