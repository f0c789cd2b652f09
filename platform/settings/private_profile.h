// One private-profile (INI) file on disk.
//
// Every call reads the file afresh, so a change made by another process
// between two calls is always seen; settings files are small and read
// rarely enough that a cache would buy nothing but stale values.
//
// Writes never leave a half-written file behind: the new text goes to a
// temporary file in the same folder, which then replaces the old one in one
// rename. A file that exists but cannot be read is never overwritten, and
// a write that leaves the text as it was does not replace the file.
// Writers hold a lock file beside the settings file ("<name>.lock") and a lock on the file itself
// from reading to replacing, so changes that processes make at the same time, as one user or as
// several sharing the file, are applied one after the other, none lost. The lock file is open to
// every user who may write the settings file; a writer refused it (a folder where none can be made,
// another user's lock file it may not read, or may open only for reading on a file system that
// locks only what is open for writing) locks the file alone and rewrites it in place, so that
// it stays the file the others lock. Anything but a regular file at the lock's name (a FIFO, a
// device, a symbolic link) fails the write at once with that reason. Readers take a shared lock
// on the file while they read it, so that none sees half of a write made in place. Anyone who
// may read the file may also lock it: a lock on the file itself kept past any writer's time
// (read_lock.h) is waited for once, half a second, and named to the person once; from then on
// the file is read without it and replaced by a rename, which leaves that lock behind on the old
// file, so nothing waits again, no value is read as absent and no key is lost.
// A writer of this program that keeps its locks past a writer's whole wait
// (a stopped process) is waited for once as well: from then on, while it
// keeps them, the file is read without waiting and a save fails at once,
// named to the person with the process that holds it up.
// A write that fails for the file's sake (it cannot be read, locked or
// written) is named to the person once (settings_write_notice.h).
#pragma once

#include "platform/settings/ini_document.h"
#include "platform/system/atomic_file_write.h"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace qel::settings {

class PrivateProfile {
public:
    // Long enough for any other writer's read, change and replace of a
    // settings file; short enough that a stuck one is reported soon.
    static constexpr std::chrono::milliseconds kWriterLockWait{5000};

    explicit PrivateProfile(std::filesystem::path file, std::chrono::milliseconds lockWait = kWriterLockWait);

    const std::filesystem::path& path() const { return path_; }

    // The value (trimmed, one pair of double quotes removed), or nothing when
    // the file, the section or the key is absent. Each of the three reads of
    // a key is recorded when the checks ask for it (settings_read_record.h).
    std::optional<std::string> find(std::string_view section, std::string_view key) const;
    std::string getString(std::string_view section, std::string_view key,
                          std::string_view fallback = {}) const;
    // The fallback when the key is absent or empty, else the value's number.
    std::int32_t getInt(std::string_view section, std::string_view key,
                        std::int32_t fallback) const;
    std::vector<std::string> sectionNames() const;
    std::vector<std::string> keyNames(std::string_view section) const;
    // The whole file as it reads now, for a reader that looks up many keys
    // at once: an absent file reads empty; nothing when the file exists but
    // cannot be read.
    std::optional<IniDocument> snapshot() const;

    // Creates the file and the section as needed. False when the file could
    // not be written or the names cannot be stored (see IniDocument).
    bool putString(std::string_view section, std::string_view key, std::string_view value);
    bool putInt(std::string_view section, std::string_view key, std::int32_t value);
    // Several keys of one section in one rewrite: either every entry is
    // written or the file stays as it was.
    bool putStrings(std::string_view section, const std::vector<std::pair<std::string, std::string>>& entries);
    // True also when there was nothing to delete; false only when the file
    // could not be read or rewritten.
    bool deleteKey(std::string_view section, std::string_view key);
    bool deleteSection(std::string_view section);
    // Replaces the section by one holding the entries in their order, in one
    // rewrite: either every entry is written or the file stays as it was.
    bool replaceSection(std::string_view section,
                        const std::vector<std::pair<std::string, std::string>>& entries);
    // Rewrites the lines of the first section of the name from the lines it
    // holds now (nothing when it is absent), in one rewrite under the
    // writers' lock, every other line of the file as it stood. A failure
    // leaves the file as it was and is not named to the person: the caller
    // names it, with the reason of the call that failed (a change whose lines
    // cannot stand in a section, see IniDocument::setSectionLines, fails with
    // EINVAL).
    using SectionLines = std::vector<IniDocument::SectionLine>;
    using SectionLinesChange = std::function<SectionLines(const std::optional<SectionLines>& current)>;
    system::FileWriteResult rewriteSectionLines(std::string_view section, const SectionLinesChange& change);

private:
    enum class Outcome { Refused, Unchanged, Changed };
    // Reads, changes and replaces the file under the writers' lock. A write
    // that fails for the file's sake is named to the person, or given in
    // `failure` for a caller that names it itself.
    template <class Change>
    bool rewrite(Change change, system::FileWriteResult* failure = nullptr);
    // Nothing when the file exists but cannot be read, with why in `failure`.
    std::optional<IniDocument> load(system::FileWriteResult* failure = nullptr) const;
    // find() without a record of the read (settings_read_record.h).
    std::optional<std::string> lookup(std::string_view section, std::string_view key) const;
    system::FileWriteResult store(const IniDocument& document, system::InPlace inPlace) const;
    // Writes the file where it is, so that it stays the file a lock on it
    // holds; `target` is the file behind any link.
    system::FileWriteResult storeInPlace(const IniDocument& document, const std::filesystem::path& target) const;

    std::filesystem::path path_;
    std::chrono::milliseconds lockWait_;
};

}  // namespace qel::settings
