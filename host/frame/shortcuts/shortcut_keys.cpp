/*
 * Keeps three stages of the same shortcuts: the table loaded and saved, the entries copied from
 * it, and the accelerator table made from the entries. Loading changes the first alone, so
 * BuildAccelTable has to follow before new keys work. DestroyAccelTable and CreateAccelTable then
 * switch the last stage off and on without touching the others.
 */
#include "host/frame/shortcuts/shortcut_keys.h"

#include "host/frame/errors/err_functions.h"
#include "host/frame/shortcuts/shortcut_file.h"

#include <system_error>

namespace qel::host {

namespace {
constexpr int kArchiveError = 209;
constexpr int kFileError = 210;

void report(const ShortcutKeys::ErrorReporter& reporter, const ShortcutFileError& error,
            const std::filesystem::path& path) {
    const int number = error.kind == ShortcutFileError::Kind::Archive ? kArchiveError : kFileError;
    if (reporter) reporter(number, path.string(), error.cause);
    else ERR_DispErrMsg(number, path.c_str(), static_cast<std::uint32_t>(error.cause));
}
}  // namespace

int ShortcutKeys::LoadShortcutKeys(const std::filesystem::path& path) {
    std::error_code ec;
    // With the error code passed, a path that cannot be examined also counts as absent: the result
    // is 0 and nothing is reported.
    if (!std::filesystem::exists(path, ec)) return 0;
    const ShortcutFileError error = readShortcutFile(path, table_);
    if (!error) return 1;
    report(report_, error, path);
    return 0;
}

int ShortcutKeys::SaveShortcutKeys(const std::filesystem::path& path) {
    const ShortcutFileError error = writeShortcutFile(path, table_);
    if (!error) return 1;
    report(report_, error, path);
    return 0;
}

void ShortcutKeys::BuildAccelTable() {
    accel_.reset();
    entries_.clear();
    for (const auto& [code, data] : table_) entries_.push_back(data.accel());
    if (!entries_.empty()) accel_ = std::make_unique<AccelTable>(AccelTable{entries_});
    tellListener();
}

void ShortcutKeys::DestroyAccelTable() {
    if (!accel_) return;
    accel_.reset();
    tellListener();
}

void ShortcutKeys::CreateAccelTable() {
    // Restores the entries of the last build; edits made to table_ since then are not taken in.
    if (accel_ || entries_.empty()) return;
    accel_ = std::make_unique<AccelTable>(AccelTable{entries_});
    tellListener();
}

void ShortcutKeys::tellListener() {
    // The core always holds the current table, never one destroyed under it.
    if (listener_) listener_(accel_.get());
}

}  // namespace qel::host
