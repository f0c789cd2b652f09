// The Customize sheet's pages without their windows: what each reads when it
// is first shown, the check that runs when the user leaves it (or presses
// OK), and what it writes when the sheet is closed with OK. Only pages that
// were shown write anything.
#pragma once

#include "platform/portable_types.h"

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace qel::host::customize {

class QEL_EXPORT CustomizePage {
public:
    virtual ~CustomizePage() = default;
    virtual const char* title() const = 0;
    virtual int helpContext() const = 0;
    virtual void load() = 0;
    // The id of the field that fails the check; nothing when all pass.
    virtual std::optional<int> check() const = 0;
    virtual void store() = 0;
};

class QEL_EXPORT CDownloadPage final : public CustomizePage {
public:
    const char* title() const override { return "Download"; }
    int helpContext() const override { return 1530; }
    void load() override;
    std::optional<int> check() const override;
    void store() override;

    int autoDownload = 2;  // 0 with confirmation, 1 without, 2 disabled
    std::string fileCount;
    bool removeFailed = false;
};

class QEL_EXPORT CTabFontPage final : public CustomizePage {
public:
    const char* title() const override { return "Font"; }
    int helpContext() const override { return 1570; }
    void load() override;
    std::optional<int> check() const override;
    void store() override;
    void chooseFont(const FontDescription& font, int points);

    std::string tab;
    FontDescription font{};
    int points = 0;

private:
    int tabRead_ = 0;
    bool fontChanged_ = false;
};

class QEL_EXPORT CPathPage final : public CustomizePage {
public:
    enum class Added { Yes, AlreadyListed, Refused };

    const char* title() const override { return "Path"; }
    int helpContext() const override { return 1560; }
    void load() override;
    std::optional<int> check() const override;
    void store() override;
    // A folder equal to a listed one (ignoring case) is not added again; one
    // holding ";" cannot be kept in the search path.
    Added addFolder(const std::string& folder);
    // Removes the folder at `index`; the one now in its place, or the last,
    // is the new selection (none when the list is empty).
    std::optional<std::size_t> removeFolder(std::size_t index);

    std::vector<std::string> folders;
    std::string watchPointFolder;
    bool watchPointsWithProgram = true;
    std::string otherFolder;
};

// The keys the search-path list moves its selection with.
enum class ListKey { PageUp, PageDown, Home, End, Up, Down };
inline constexpr std::size_t kListPage = 10;

// The selection a key gives in a list of `count` entries: a page is ten
// entries and stops at either end; Down (and a page down) from no selection
// starts at the first entry, Up from none changes nothing.
QEL_EXPORT std::optional<std::size_t> movedSelection(ListKey key, std::optional<std::size_t> selected,
                                                     std::size_t count);

inline constexpr const char* kEditorArgumentHint = "Filename = %F  Number = %L";

class QEL_EXPORT CToolEntryPage final : public CustomizePage {
public:
    const char* title() const override { return "Tool Entry"; }
    int helpContext() const override { return 1580; }
    void load() override;
    std::optional<int> check() const override { return std::nullopt; }
    void store() override;

    std::string makeFolder;
    std::string makeCommand;
    std::string editor;
    std::string editorArguments;
};

class QEL_EXPORT COtherPage final : public CustomizePage {
public:
    const char* title() const override { return "Other"; }
    int helpContext() const override { return 1550; }
    void load() override;
    std::optional<int> check() const override;
    void store() override;

    bool confirmClose = true;
    bool closeOnError = true;
    bool stopEmulator = true;
    bool hidePath = true;
    bool keepDisplayMode = false;
    bool multiBoot = false;
    bool saveHistory = true;
    std::string historyCount;
    bool warnUpdate = true;
    bool displayLabels = true;
    std::string labelCount;

    // What the target can do decides which boxes the page shows.
    bool stopEmulatorShown = true;
    bool multiBootShown = true;
};

// The sheet: pages made and read when first shown; OK checks the page in
// front, then lets every shown page write.
class QEL_EXPORT CustomizeSheet {
public:
    static constexpr std::size_t kPageCount = 5;

    CustomizePage& show(std::size_t index);
    bool shown(std::size_t index) const { return pages_[index] != nullptr; }
    // The check of the page being left; the failing field's id.
    std::optional<int> leave(std::size_t index) const;
    // False, with `failed` naming the field, when the current page's check fails.
    bool accept(std::size_t current, std::optional<int>& failed);

private:
    std::array<std::unique_ptr<CustomizePage>, kPageCount> pages_;
};

}  // namespace qel::host::customize
