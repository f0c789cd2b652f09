// The "Customize" sheet drawn with Qt: one tab a page, each page's fields
// bound to its model in CustomizeSheet. Leaving a page runs its check; a
// failing one keeps the page in front with the field selected. Fields carry
// their ids as object names ("1222", ...).
#pragma once

#include "host/frame/customize/customize_pages.h"
#include "platform/portable_types.h"

#include <QDialog>

#include <array>
#include <functional>

class QTabWidget;

namespace qel::host::customize {

class QEL_EXPORT CustomizeDialog : public QDialog {
public:
    explicit CustomizeDialog(QWidget* parent = nullptr);

    QTabWidget* tabs() const { return tabs_; }
    CustomizeSheet& sheet() { return sheet_; }
    void accept() override;
    // Opens the help file the core names for the page in front.
    void help();

private:
    void pageChanged(int index);
    QWidget* buildPage(std::size_t index);
    // Puts the fields' values into the page's model.
    void takeValues(std::size_t index);
    bool checkPage(std::size_t index);

    QTabWidget* tabs_;
    CustomizeSheet sheet_;
    std::array<std::function<void()>, CustomizeSheet::kPageCount> takers_;
    int current_ = 0;
    bool switching_ = false;
};

}  // namespace qel::host::customize
