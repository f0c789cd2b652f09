// The "Shortcut Key" page's widgets over its model: category, its commands,
// the key field, the keys of the chosen command and every binding. Controls
// carry their ids as object names ("1197", ...).
#pragma once

#include "host/frame/customize/shortcut_key_page.h"
#include "platform/portable_types.h"

#include <QWidget>

#include <functional>

class QComboBox;
class QPushButton;
class QTreeWidget;

namespace qel::host::customize {

class CShortcutHotKeyCtrl;

class QEL_EXPORT ShortcutPageWidget : public QWidget {
public:
    ShortcutPageWidget(CShortcutKeyPage& page, QWidget* parent = nullptr);

    CShortcutKeyPage& page() { return page_; }
    void add();
    void removeSelected();
    // The export and import behind SAVE and LOAD, once a file is chosen.
    bool exportTo(const QString& file);
    bool importFrom(const QString& file);
    // The key list as displayed.
    std::vector<ShortcutRow> shownRows() const;
    // Told when the custom-window list was saved, so that the menus that
    // list the custom windows follow it at once.
    std::function<void()> customWindowsChanged;

private:
    void fillMenu();
    void fillKeys();
    void fillCurrent();
    void follow();
    // SCR and YB: the list dialog, then the list's commands again.
    void editList(bool customWindows);

    CShortcutKeyPage& page_;
    QComboBox* category_;
    QTreeWidget* menu_;
    CShortcutHotKeyCtrl* key_;
    QTreeWidget* current_;
    QTreeWidget* keys_;
    QPushButton* add_;
    QPushButton* delete_;
    // Flips on every header click, whichever column; the first sorts ascending.
    bool ascending_ = false;
    int sortColumn_ = -1;
};

}  // namespace qel::host::customize
