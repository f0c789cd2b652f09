// "Customize Toolbar": the person picks the buttons of a tool bar from two
// lists. Every change is handed to the owner at once, which lays its bar out
// again from the ids; closing the dialog ends the customisation with the
// separators-only rule applied. The dialog keeps its own copy of the lists
// and no pointer into the bar. Its owner makes it as a child of the window
// that holds the bar, so it never outlives the callbacks it calls.
#pragma once

#include "host/frame/toolbar/toolbar_customizer.h"
#include "platform/portable_types.h"

#include <QDialog>

#include <functional>

class QListWidget;
class QPushButton;

namespace qel::host {

struct ToolBarCustomizePorts {
    // The bar's buttons after each change, and once more when the dialog
    // closes.
    std::function<void(const ToolBarButtons&)> changed;
    // The help button; the help topic of the dialog.
    std::function<void(int topic)> help;
};

class QEL_EXPORT ToolBarCustomizeDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr int kHelpTopic = 1590;

    ToolBarCustomizeDialog(ToolBarCustomizer customizer, ToolBarCustomizePorts ports, QWidget* parent);

    const ToolBarCustomizer& customizer() const { return customizer_; }
    QListWidget* availableList() const { return available_; }
    QListWidget* currentList() const { return current_; }

    void done(int result) override;

private:
    void add();
    void remove();
    void move(bool up);
    void reset();
    // Refills both lists, selecting `selected` in the current one.
    void refill(int selected);
    void changed(bool accepted);
    bool shiftHeld() const;
    void updateButtons();

    ToolBarCustomizer customizer_;
    ToolBarCustomizePorts ports_;
    QListWidget* available_;
    QListWidget* current_;
    QPushButton* addButton_;
    QPushButton* removeButton_;
    QPushButton* upButton_;
    QPushButton* downButton_;
};

}  // namespace qel::host
