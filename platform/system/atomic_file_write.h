// Replacing a file's contents so that a crash or a full disk at any moment
// leaves either the old file or the new one, never a mixture: the text goes
// to a temporary file in the same folder, is flushed to disk and then
// renamed over the old file.
//
// A symbolic link is written through: the file it points at is replaced
// (created when the link dangles) and the link stays. A target that exists
// but is no regular file (a device, a pipe) cannot be replaced by a rename
// without losing what it is: it is written in place without waiting for a
// reader, or refused where the caller wants only regular files. An existing
// file the user may not write is refused, not replaced. A regular file in a
// folder where no file can be made beside it (a writable file in a folder
// the user may not write) is written in place once the room for the new
// contents is found.
//
// The replacement is what the old file was: its owner, group and mode, and
// it is never open to more people than the old file while it is made. A
// file the process may not give its owner or group (someone else's file
// the user may write), and a file with more than one name (a hard link),
// are written in place in the same way, so that the file stays its owner's
// and every name sees the new contents.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace qel::system {

// What became of a write, for a caller that names the file and the reason.
struct FileWriteResult {
    std::filesystem::path file;    // as the caller named it
    std::filesystem::path target;  // the file written: links followed (empty when none could be named)
    int error = 0;                 // the system's error number of the step that failed; 0 when written
    std::string reason;            // why, as the system words it ("No space left on device"); empty when written

    explicit operator bool() const { return error == 0; }
    // "<file>: <reason>", or "<file> (a link to <target>): <reason>".
    std::string failure() const;

    // The outcome `error` of a write of `file` that reached `target`; the
    // reason is the system's wording of the error unless one is given.
    static FileWriteResult of(std::filesystem::path file, std::filesystem::path target, int error,
                              const char* reason = nullptr);
};

enum class OtherFiles {
    WrittenInPlace,  // a device or a pipe takes the text where it is
    Refused,         // only a regular file is written; anything else fails with "not a regular file"
};

// Whether a regular file may be written in place where no rename can
// replace it.
enum class InPlace {
    WhereNeeded,
    Refused,  // fails with EWOULDBLOCK instead: a writer that could not lock the file out of readers' way
};

// Replaces the contents. On failure the old file is untouched and no
// temporary file is left behind.
FileWriteResult writeFileContents(const std::filesystem::path& path, std::string_view contents,
                                  OtherFiles others = OtherFiles::WrittenInPlace,
                                  InPlace inPlace = InPlace::WhereNeeded);
// Adds the text at the end of the file (created when absent) in the same
// way: the old contents and the text together replace the file, so a
// failure leaves the file as it was. An existing file that cannot be read is
// left alone and its error given.
FileWriteResult appendToFile(const std::filesystem::path& path, std::string_view text,
                             OtherFiles others = OtherFiles::WrittenInPlace);

// The same, as the system's error number alone (0 when written).
int replaceFileContents(const std::filesystem::path& path, std::string_view contents);
int appendFileContents(const std::filesystem::path& path, std::string_view text);
// True when written.
bool writeFileAtomically(const std::filesystem::path& path, std::string_view contents);

}  // namespace qel::system
