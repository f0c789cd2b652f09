// The "Customize" sheet drawn with Qt: one tab a page, each page's fields
// bound to its model in CustomizeSheet. Leaving a page runs its check; a
// failing one keeps the page in front with the field selected. Fields carry
// their ids as object names ("1222", ...). The first tab, "Shortcut Key",
// edits the application's shortcut keys; the sheet's pages follow it.
#pragma once

#include "host/frame/commands/prompt_port.h"
#include "host/frame/customize/customize_pages.h"
#include "host/frame/customize/shortcut_key_page.h"
#include "platform/portable_types.h"

#include <QDialog>

#include <array>
#include <functional>
#include <memory>

class QTabWidget;

namespace qel::host::customize {

class QEL_EXPORT CustomizeDialog : public QDialog {
public:
    // `addIns`: the add-in windows whose option menus the Shortcut Key page
    // offers as categories; none when null.
    explicit CustomizeDialog(QWidget* parent = nullptr, const AddInWindowTable* addIns = nullptr);

    QTabWidget* tabs() const { return tabs_; }
    CustomizeSheet& sheet() { return sheet_; }
    // The Shortcut Key page's model once the page was shown.
    CShortcutKeyPage* shortcutPage() const { return shortcuts_.get(); }
    // Where the Font page's font dialog is asked; Qt's unless replaced.
    void setPromptPort(PromptPort* prompt) { prompt_ = prompt; }
    // Run when the custom-window list was closed with Close on the Shortcut
    // Key page: the application's menu of custom windows is built anew.
    void setCustomWindowsChanged(std::function<void()> changed) { customWindowsChanged_ = std::move(changed); }
    void accept() override;
    void reject() override;
    // Help on the page in front, by its help context.
    void help();

private:
    void pageChanged(int index);
    QWidget* buildShortcutPage();
    void acceptShortcuts();
    QWidget* buildPage(std::size_t index);
    // Puts the fields' values into the page's model.
    void takeValues(std::size_t index);
    bool checkPage(std::size_t index);

    QTabWidget* tabs_;
    const AddInWindowTable* addIns_;
    std::unique_ptr<PromptPort> ownPrompt_;
    PromptPort* prompt_;
    CustomizeSheet sheet_;
    std::unique_ptr<CShortcutKeyPage> shortcuts_;
    std::array<std::function<void()>, CustomizeSheet::kPageCount> takers_;
    std::function<void()> customWindowsChanged_;
    int current_ = 0;
    bool switching_ = false;
};

}  // namespace qel::host::customize
