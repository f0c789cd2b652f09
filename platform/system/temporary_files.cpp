/*
 * Makes files and folders whose unique names the C library picks and creates in one step, and ties
 * their removal to an owner object. The owner's path is also its state: empty means that creation
 * failed or that ownership moved on, and then the destructor removes nothing. A move empties the
 * path it takes from, so a name is not removed by two owners. Removal takes an error code, which
 * keeps file system errors from being thrown out of a destructor.
 */
#include "platform/system/temporary_files.h"

#include <cstdlib>
#include <string>
#include <system_error>
#include <unistd.h>
#include <utility>
#include <vector>

namespace qel::system {
namespace {

constexpr std::string_view kSuffix = ".tmp";

// mkstemps and mkdtemp write the chosen name over the six X, so they need a writable buffer that
// ends in a null.
std::vector<char> templateOf(const std::filesystem::path& folder, std::string_view prefix,
                             std::string_view suffix) {
    const std::string pattern =
        (folder / (std::string(prefix) + "XXXXXX" + std::string(suffix))).string();
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    return buffer;
}

// A prefix may not reach into another folder.
bool validPrefix(std::string_view prefix) { return prefix.find('/') == std::string_view::npos; }

}  // namespace

std::filesystem::path temporaryFolder() {
    if (const char* dir = std::getenv("TMPDIR"); dir && *dir) {
        std::error_code ec;
        if (std::filesystem::is_directory(dir, ec)) return dir;
    }
    return "/tmp";
}

std::optional<std::filesystem::path> createUniqueTemporaryFile(
    const std::filesystem::path& folder, std::string_view prefix) {
    if (!validPrefix(prefix)) return std::nullopt;
    auto name = templateOf(folder, prefix, kSuffix);
    // The suffix length, 4 here, tells mkstemps where the six X end.
    const int fd = ::mkstemps(name.data(), int(kSuffix.size()));
    if (fd < 0) return std::nullopt;
    ::close(fd);
    return std::filesystem::path(name.data());
}

TemporaryFile::TemporaryFile(std::string_view prefix, const std::filesystem::path& folder) {
    if (auto made = createUniqueTemporaryFile(folder, prefix)) path_ = std::move(*made);
}

TemporaryFile::~TemporaryFile() {
    std::error_code ec;
    if (!path_.empty()) std::filesystem::remove(path_, ec);
}

TemporaryFile::TemporaryFile(TemporaryFile&& other) noexcept
    : path_(std::exchange(other.path_, {})) {}

TemporaryFile& TemporaryFile::operator=(TemporaryFile&& other) noexcept {
    if (this != &other) {
        // The local takes the current file and removes it when this block ends. Without the check
        // for self-assignment, moving an object onto itself would delete its own file.
        TemporaryFile old(std::move(*this));
        path_ = std::exchange(other.path_, {});
    }
    return *this;
}

TemporaryFolder::TemporaryFolder(std::string_view prefix, const std::filesystem::path& parent) {
    if (!validPrefix(prefix)) return;
    auto name = templateOf(parent, prefix, {});
    if (::mkdtemp(name.data())) path_ = name.data();
}

TemporaryFolder::~TemporaryFolder() {
    std::error_code ec;
    if (!path_.empty()) std::filesystem::remove_all(path_, ec);
}

TemporaryFolder::TemporaryFolder(TemporaryFolder&& other) noexcept
    : path_(std::exchange(other.path_, {})) {}

TemporaryFolder& TemporaryFolder::operator=(TemporaryFolder&& other) noexcept {
    if (this != &other) {
        TemporaryFolder old(std::move(*this));
        path_ = std::exchange(other.path_, {});
    }
    return *this;
}

}  // namespace qel::system
