// Window kinds from add-in libraries, listed in the definition file: each
// entry names its library, the menu command that opens its window and four
// entry points. Entries that cannot serve (no library, no command id, a
// missing entry point) are left out before their library runs any code.
#pragma once

#include "platform/portable_types.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace qel::host {

struct OptionalWindowEntry {
    using InitializeFn = int (*)();
    using CreateFn = int (*)(int windowId);
    using IsEnableToOpenFn = int (*)();
    using GetOptionMenuIdFn = unsigned (*)();

    OptionalWindowEntry() = default;
    OptionalWindowEntry(const OptionalWindowEntry&) = delete;
    OptionalWindowEntry& operator=(const OptionalWindowEntry&) = delete;
    // Unloads the library.
    virtual ~OptionalWindowEntry();

    InitializeFn Initialize = nullptr;
    CreateFn Create = nullptr;
    IsEnableToOpenFn IsEnableToOpen = nullptr;
    GetOptionMenuIdFn GetOptionMenuID = nullptr;
    std::string Title;
    std::int32_t ID = -1;
    ModuleHandle module = nullptr;
    std::int32_t Append = 0;
};

// Why an entry was left out, for the one message that names them all.
struct SkippedAddIn {
    std::string section;
    std::string module;
    std::string reason;
};

class QEL_EXPORT AddInWindowTable {
public:
    // Finds a Module value's library file; an empty path when it names none.
    using Locator = std::function<std::filesystem::path(const std::string& module)>;

    // Reads the entries of the definition file, loading each library and
    // recording its load address in the profile.
    void Read(const std::filesystem::path& definitionFile, const std::filesystem::path& profile,
              const Locator& locate);

    const std::vector<std::unique_ptr<OptionalWindowEntry>>& entries() const { return entries_; }
    const std::vector<SkippedAddIn>& skipped() const { return skipped_; }
    // The first entry with the window id, or null.
    OptionalWindowEntry* find(std::int32_t windowId) const;
    // The library of the first entry for hardware break points or trace
    // points, or null.
    ModuleHandle hardwareEventModule() const;

    // The message naming the left-out entries; empty when none was.
    std::string skippedMessage() const;

private:
    std::vector<std::unique_ptr<OptionalWindowEntry>> entries_;
    std::vector<SkippedAddIn> skipped_;
};

// The text a failed Create shows: the title without its last seven
// characters (" Window").
QEL_EXPORT std::string addInErrorName(const std::string& title);

}  // namespace qel::host
