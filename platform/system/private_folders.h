// Folders that hold what the user keeps to themself (the settings folder,
// with the target's address, the paths of the user's programs and the
// command history): every file the program makes or replaces below one is
// readable by its owner alone (mode 0600 or less) and every folder it makes
// there 0700, whatever the process's umask. Elsewhere a new file's mode is
// the umask's to decide, as for any program.
#pragma once

#include <filesystem>

#include <sys/types.h>

namespace qel::system {

// Marks the folder, and everything below it, as private from now on, for
// the whole process.
void keepPrivate(const std::filesystem::path& folder);

// True when the path, as written (made absolute, "." and ".." taken out),
// lies in a folder marked private. The writers ask it of the file a link
// leads to: what a link in the folder leads to elsewhere keeps its mode.
bool inPrivateFolder(const std::filesystem::path& path);

// The mode a new file at `path` is created with (the umask still applies):
// 0600 in a private folder, else 0666.
mode_t newFileMode(const std::filesystem::path& path);

// The mode that a replacement of a file of mode `old` at `path` is given:
// the old mode, without the group's and others' bits in a private folder.
mode_t replacementMode(const std::filesystem::path& path, mode_t old);

// For a file another library writes (Qt's own settings) in a private
// folder: creates it empty, mode 0600, where it does not exist yet, and
// takes the group's and others' bits from a file of the user's that does.
// Such a writer replaces an existing file with the file's own mode, while a
// new one would get the umask's. Nothing is done through a link.
void makePrivateFile(const std::filesystem::path& file);

}  // namespace qel::system
