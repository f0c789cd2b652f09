#include "platform/settings/private_profile.h"

#include "platform/system/atomic_file_write.h"
#include "platform/system/bounded_file_reader.h"
#include "platform/system/in_place_write.h"
#include "platform/system/lock_file.h"
#include "platform/system/lock_holder.h"
#include "platform/system/read_lock.h"
#include "platform/settings/ini_document.h"
#include "platform/settings/profile_int.h"
#include "platform/settings/settings_file_limit.h"
#include "platform/settings/settings_read_record.h"
#include "platform/settings/settings_write_notice.h"
#include "platform/system/write_target.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>
#include <variant>


namespace qel::settings {
namespace {

// The file's text; an empty text for a file that does not exist; nothing for
// one that exists but cannot be read, is no regular file (a FIFO would hold
// every settings read up), is beyond any settings file's size or stays
// locked by a writer, with why in `failure`. A writer reads it under the
// exclusive lock it holds; any other reader takes the shared one for `wait`
// at most, so that it never reads a write made in place half done. Another
// program found keeping the file locked is named to the person once.
std::optional<std::string> readWholeFile(const std::filesystem::path& path, system::FileWriteResult* failure,
                                         std::optional<std::chrono::milliseconds> wait) {
    if (wait) {
        system::ConsistentRead read = system::readConsistently(path, kMaxSettingsFileBytes, *wait);
        if (read.keptLockFound) noteSettingsLockKept(path, read.keptBy);
        if (!read.text && failure) {
            failure->error = read.error != 0 ? read.error : EIO;
            failure->reason = std::move(read.reason);
        }
        return std::move(read.text);
    }
    system::BoundedFileReader reader(system::openRegularFile(path), path, kMaxSettingsFileBytes);
    if (reader.missing()) return std::string();
    auto text = reader.readAll();
    if (!text && failure) {
        failure->error = reader.error() != 0 ? reader.error() : EIO;
        failure->reason = reader.reason();
    }
    return text;
}

// The lock file cannot be had for what the writer may do, not for what is
// at its name: it may not make or write one (a folder closed to it, another
// user's lock file), or it could open one only for reading on a file system
// that locks only files open for writing (NFS).
bool lockFileOutOfReach(int error) { return error == EACCES || error == EPERM || error == EROFS || error == EBADF; }

}  // namespace

template <class Change>
bool PrivateProfile::rewrite(Change change, system::FileWriteResult* failure) {
    if (path_.empty()) return false;
    // Named here, the person hears of a failure once per file until a write
    // of it succeeds again.
    const auto failed = [&](const system::FileWriteResult& result) {
        if (failure)
            *failure = result;
        else
            noteSettingsWrite(path_, result.failure());
        return false;
    };
    const auto refusal = [&](int error, std::string reason) {
        return system::FileWriteResult{path_, {}, error, std::move(reason)};
    };
    // Where the write lands, through a symbolic link, so that every writer
    // of one file, whatever name it knows it by, takes the same lock.
    int error = 0;
    auto real = system::writeTarget(path_, error);
    if (error != 0) return failed(refusal(error, std::strerror(error)));
    // The change's own answer (false: refused, true: nothing to write), or
    // the write's outcome. The locks are let go before a failure is named:
    // naming it shows a box that runs the event loop, and readers of the
    // file there must not wait for this writer.
    bool keptLockFound = false;
    std::string keptBy;
    const auto outcome = [&]() -> std::variant<bool, system::FileWriteResult> {
        auto lockPath = std::filesystem::path(real) += ".lock";
        const auto deadline = std::chrono::steady_clock::now() + lockWait_;
        const auto waitLeft = [&] {
            return std::max(std::chrono::milliseconds(0), std::chrono::duration_cast<std::chrono::milliseconds>(
                                                               deadline - std::chrono::steady_clock::now()));
        };
        std::optional<system::LockFile> lock;
        std::optional<system::LockFile> fileLock;
        // A writer of the file kept waited for once already is not waited
        // for again: it may be stopped, and a start would wait at every save.
        const bool outwaited = system::writerLockOutwaited(lockPath);
        lock.emplace(lockPath, outwaited ? std::chrono::milliseconds(0) : lockWait_, system::LockOn::OwnFile, real);
        if (!*lock && lock->error() == EWOULDBLOCK && !outwaited && lockWait_ >= system::kKeptLockPatience)
            system::markWriterLockOutwaited(lockPath);
        // The file's own lock, kept by another program past any writer's
        // time, is not waited for again.
        const auto fileLockWait = [&] {
            return system::lockKeptElsewhere(real) ? std::chrono::milliseconds(0)
                                                   : std::min(waitLeft(), system::kKeptLockPatience);
        };
        // A writer refused the lock file (no file can be made beside the
        // file, another user's lock file it may not open, or may open only
        // for reading where that takes no lock) locks the file itself. A
        // rename would give the next writer a new file to lock, so it
        // writes the file in place, and it stays the file every such writer
        // locks. Something else at the lock's name (a FIFO, a device, a
        // link) is refused with its reason.
        bool inPlace = false;
        // The holder of the lock file who could not have the file's own
        // lock: another program keeps it, and no writer can be writing in
        // place meanwhile. The file is replaced by a rename, which readers
        // see whole, and the new file is free of that lock.
        bool renameOnly = false;
        if (!*lock && lockFileOutOfReach(lock->error())) {
            const int refusedError = lock->error();
            std::string refused = lock->reason();
            lockPath = real;
            lock.emplace(lockPath, fileLockWait(), system::LockOn::TheFile);
            if (!*lock && lock->error() != EWOULDBLOCK) return refusal(refusedError, std::move(refused));
            if (*lock)
                system::forgetLockKeptElsewhere(real);
            else
                keptLockFound = system::markLockKeptElsewhere(real);
            if (keptLockFound) keptBy = system::holderNamed(real);
            inPlace = true;
        } else if (*lock) {
            // A holder of the lock file also waits for writers that lock the
            // file itself; a file not there yet has none.
            fileLock.emplace(real, fileLockWait(), system::LockOn::TheFile);
            if (*fileLock) {
                system::forgetLockKeptElsewhere(real);
            } else if (fileLock->error() == EWOULDBLOCK) {
                keptLockFound = system::markLockKeptElsewhere(real);
                // Named before the rename gives the name a file nobody locks.
                if (keptLockFound) keptBy = system::holderNamed(real);
                renameOnly = true;
            }
        }
        if (!*lock) return refusal(lock->error(), lock->reason());
        system::FileWriteResult unread{path_, {}, 0, {}};
        // Read under the exclusive lock this writer holds, not the readers';
        // without it, as any reader reads.
        auto text = readWholeFile(path_, &unread,
                                  renameOnly ? std::optional(std::chrono::milliseconds(0)) : std::nullopt);
        if (!text) return unread;
        IniDocument doc = IniDocument::parse(*text);
        const std::string before = doc.serialise();
        switch (change(doc)) {
        case Outcome::Refused: return false;
        case Outcome::Unchanged: return true;
        // Replacing a file costs a flush to the disk: a change that leaves
        // the text as it was (a value written again) is not worth one.
        case Outcome::Changed: {
            if (doc.serialise() == before) return true;
            if (inPlace) return storeInPlace(doc, real);
            auto stored = store(doc, renameOnly ? system::InPlace::Refused : system::InPlace::WhereNeeded);
            if (stored.error == EWOULDBLOCK)
                stored.reason = "another program keeps " + real.string() + " locked, and it can only be written in place";
            return stored;
        }
        }
        return false;
    }();
    if (keptLockFound) noteSettingsLockKept(path_, keptBy);
    if (const bool* answer = std::get_if<bool>(&outcome)) return *answer;
    const auto& stored = std::get<system::FileWriteResult>(outcome);
    if (!stored) return failed(stored);
    noteSettingsWrite(path_, {});
    return true;
}

PrivateProfile::PrivateProfile(std::filesystem::path file, std::chrono::milliseconds lockWait)
    : path_(std::move(file)), lockWait_(lockWait) {}

std::optional<IniDocument> PrivateProfile::load(system::FileWriteResult* failure) const {
    if (path_.empty()) return std::nullopt;
    auto text = readWholeFile(path_, failure, lockWait_);
    if (!text) return std::nullopt;
    return IniDocument::parse(*text);
}

system::FileWriteResult PrivateProfile::store(const IniDocument& document, system::InPlace inPlace) const {
    return system::writeFileContents(path_, document.serialise(), system::OtherFiles::WrittenInPlace, inPlace);
}

system::FileWriteResult PrivateProfile::storeInPlace(const IniDocument& document,
                                                     const std::filesystem::path& target) const {
    return system::FileWriteResult::of(path_, target, system::rewriteInPlace(target, 0, document.serialise()));
}

std::optional<std::string> PrivateProfile::lookup(std::string_view section, std::string_view key) const {
    const auto doc = load();
    if (!doc) return std::nullopt;
    return doc->value(section, key);
}

std::optional<std::string> PrivateProfile::find(std::string_view section,
                                                 std::string_view key) const {
    recordSettingsRead(path_, section, key, ReadAs::Text, {});
    return lookup(section, key);
}

std::string PrivateProfile::getString(std::string_view section, std::string_view key,
                                      std::string_view fallback) const {
    recordSettingsRead(path_, section, key, ReadAs::Text, fallback);
    auto value = lookup(section, key);
    return value ? std::move(*value) : std::string(fallback);
}

std::int32_t PrivateProfile::getInt(std::string_view section, std::string_view key,
                                    std::int32_t fallback) const {
    recordSettingsRead(path_, section, key, ReadAs::Number, std::to_string(fallback));
    const auto value = lookup(section, key);
    if (!value || value->empty()) return fallback;
    return parseProfileInt(*value);
}

std::vector<std::string> PrivateProfile::sectionNames() const {
    const auto doc = load();
    return doc ? doc->sectionNames() : std::vector<std::string>{};
}

std::vector<std::string> PrivateProfile::keyNames(std::string_view section) const {
    const auto doc = load();
    return doc ? doc->keyNames(section) : std::vector<std::string>{};
}

bool PrivateProfile::putString(std::string_view section, std::string_view key,
                               std::string_view value) {
    return rewrite([&](IniDocument& doc) {
        return doc.setValue(section, key, value) ? Outcome::Changed : Outcome::Refused;
    });
}

bool PrivateProfile::putStrings(std::string_view section,
                                const std::vector<std::pair<std::string, std::string>>& entries) {
    return rewrite([&](IniDocument& doc) {
        for (const auto& [key, value] : entries)
            if (!doc.setValue(section, key, value)) return Outcome::Refused;
        return entries.empty() ? Outcome::Unchanged : Outcome::Changed;
    });
}

bool PrivateProfile::putInt(std::string_view section, std::string_view key, std::int32_t value) {
    return putString(section, key, std::to_string(value));
}

bool PrivateProfile::deleteKey(std::string_view section, std::string_view key) {
    return rewrite([&](IniDocument& doc) {
        return doc.removeKey(section, key) ? Outcome::Changed : Outcome::Unchanged;
    });
}

bool PrivateProfile::deleteSection(std::string_view section) {
    return rewrite([&](IniDocument& doc) {
        return doc.removeSection(section) ? Outcome::Changed : Outcome::Unchanged;
    });
}

std::optional<IniDocument> PrivateProfile::snapshot() const {
    auto document = load();
    if (document) document->recordReadsAs(path_.string());
    return document;
}

bool PrivateProfile::replaceSection(std::string_view section,
                                    const std::vector<std::pair<std::string, std::string>>& entries) {
    return rewrite([&](IniDocument& doc) {
        bool changed = doc.removeSection(section);
        for (const auto& [key, value] : entries) {
            if (!doc.setValue(section, key, value)) return Outcome::Refused;
            changed = true;
        }
        return changed ? Outcome::Changed : Outcome::Unchanged;
    });
}

system::FileWriteResult PrivateProfile::rewriteSectionLines(std::string_view section,
                                                            const SectionLinesChange& change) {
    system::FileWriteResult result{path_, {}, 0, {}};
    const bool written = rewrite(
        [&](IniDocument& doc) {
            return doc.setSectionLines(section, change(doc.sectionLines(section))) ? Outcome::Changed
                                                                                    : Outcome::Refused;
        },
        &result);
    if (!written && result) {
        result.error = path_.empty() ? ENOENT : EINVAL;
        result.reason = path_.empty() ? "no file named" : "lines that cannot stand in a section";
    }
    return result;
}

}  // namespace qel::settings
