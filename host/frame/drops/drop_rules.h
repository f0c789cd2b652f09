// What a file dropped on the debugger does: a loadable kind is downloaded
// while the target is stopped; any other file opens in the window the
// association file names for its extension, or, when it is text, in a new
// source window. Folders and binary files without an association open
// nothing.
#pragma once

#include "platform/portable_types.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qel::host {

// The extension of a dropped file: the text after the last "." of its
// name; empty when the name has none.
QEL_EXPORT std::string dropExtension(std::string_view path);

// A file with a 0 byte is binary, and so is anything but a regular file or a
// folder (a FIFO, a device); a file that cannot be read counts as text.
QEL_EXPORT bool isBinaryFile(const std::filesystem::path& path);

// The association file "<application name>.fef" in the program folder: one
// section per extension with the window id that opens it ("WindowID") and
// whether only text files go there ("IsText").
class QEL_EXPORT DropAssociations {
public:
    explicit DropAssociations(std::function<std::filesystem::path()> locate)
        : locate_(std::move(locate)) {}

    // 1 when the path's association may be used; the window id is written
    // whenever the file exists and the extension is not empty.
    int LookupDropWindow(const char* path, int* windowId);

private:
    std::function<std::filesystem::path()> locate_;
    // Kept once found; looked for again while the file is missing.
    std::optional<std::filesystem::path> file_;
};

struct DropAction {
    enum class Kind { Nothing, Download, OpenWindow, OpenSource };
    Kind kind = Kind::Nothing;
    // Download: 4 program, 6 memory image, 5 symbols.
    int loadMode = 0;
    std::uint32_t windowId = 0;

    friend bool operator==(const DropAction&, const DropAction&) = default;
};

inline constexpr int kLoadProgramMode = 4;
inline constexpr int kLoadSymbolsMode = 5;
inline constexpr int kLoadMemoryMode = 6;

struct LoadableExtensions {
    std::vector<std::string> programs;
    std::vector<std::string> memoryImages;
    std::vector<std::string> symbols;
};

// The decision for the first dropped file.
QEL_EXPORT DropAction decideDrop(const std::string& path, bool stopped,
                                 const LoadableExtensions& loadable, DropAssociations& associations);

}  // namespace qel::host
