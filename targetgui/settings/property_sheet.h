// A settings sheet without a toolkit: its pages, the page shown, the "Next
// Hide" box, and what OK and Cancel do. A presenter shows it and forwards a
// person's input; the sheet alone decides what is refused and what is saved.
#pragma once

#include "targetgui/settings/sheet_page.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace qel::targetgui {

class SheetPresenter;

// A page that may not be left yet: which page, and the field to focus.
struct Refusal {
    std::size_t page = 0;
    int field = 0;
};

class PropertySheet {
public:
    PropertySheet(std::string caption, bool owned);
    virtual ~PropertySheet() = default;
    PropertySheet(const PropertySheet&) = delete;
    PropertySheet& operator=(const PropertySheet&) = delete;

    const std::string& caption() const { return caption_; }
    // Whether the sheet has an owner window (opened from the menu).
    bool owned() const { return owned_; }
    std::size_t pageCount() const { return pages_.size(); }
    SheetPage& page(std::size_t index) { return *pages_.at(index); }
    std::size_t activePage() const { return active_; }

    // Called by the presenter as the sheet opens: shows the first page.
    void open(SheetPresenter& presenter);
    // Moves to another page; refused (with a beep) while the current one
    // fails its check.
    std::optional<Refusal> selectPage(std::size_t index, SheetPresenter& presenter);

    // "Next Hide": the box below the pages.
    bool nextHide() const { return nextHide_; }
    void setNextHide(bool hide) { nextHide_ = hide; }
    int nextHideControl() const { return nextHideControl_; }

    // OK: the shown page's check, then the sheet's saving. A refusal keeps
    // the sheet open; nullopt means it closed with OK.
    std::optional<Refusal> ok();
    // Help for the shown page.
    void help();

protected:
    template <class Page, class... Args>
    Page& addPage(Args&&... args) {
        auto page = std::make_unique<Page>(std::forward<Args>(args)...);
        Page& ref = *page;
        pages_.push_back(std::move(page));
        return ref;
    }
    void setNextHideControl(int id) { nextHideControl_ = id; }
    // Every page that was shown writes its settings, in page order.
    void saveShownPages();
    // Writes what OK saves, after every shown page passed its check.
    virtual void saveOnOk() = 0;

private:
    std::string caption_;
    bool owned_;
    std::vector<std::unique_ptr<SheetPage>> pages_;
    std::size_t active_ = 0;
    bool nextHide_ = false;
    int nextHideControl_ = 0;
};

}  // namespace qel::targetgui
