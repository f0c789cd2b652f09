// The list dialogs of custom windows and script commands, and their entry
// dialog, drawn with Qt over CommandListModel. Controls carry their ids as
// object names ("1108" the list, "1109" Run, ...), as the tests find them.
#pragma once

#include "host/frame/lists/command_list_model.h"
#include "platform/portable_types.h"

#include <QDialog>

#include <functional>

class QCheckBox;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace qel::host::lists {

class QEL_EXPORT CommandEntryDialog : public QDialog {
public:
    CommandEntryDialog(const ListKind& kind, QWidget* parent = nullptr);

    void setValues(const QString& title, const QString& path, bool inMenu);
    QString title() const;
    QString path() const;
    bool inMenu() const { return inMenu_; }

    void accept() override;

private:
    void refer();

    const ListKind& kind_;
    QLineEdit* path_;
    QLineEdit* title_;
    QCheckBox* menu_;
    bool inMenu_ = false;
};

class QEL_EXPORT CommandListDialog : public QDialog {
public:
    // `runEntry` runs a custom window's file; `editEntry` shows the entry
    // dialog and answers whether it was confirmed (tests answer for a person).
    using EntryEditor = std::function<bool(CommandEntryDialog&)>;

    CommandListDialog(const ListKind& kind, const std::filesystem::path& profile, bool macroEngineLoaded,
                      QWidget* parent = nullptr);

    CommandListModel& model() { return model_; }
    void setEntryEditor(EntryEditor editor) { editEntry_ = std::move(editor); }

    void add();
    void edit();
    void remove();
    void move(int step);
    void run();
    // Close: stores the list and ends with Accepted.
    void accept() override;

private:
    void refill();
    void updateButtons();

    CommandListModel model_;
    bool macroEngineLoaded_;
    EntryEditor editEntry_;
    QListWidget* list_;
    QPushButton* run_;
    QPushButton* edit_;
    QPushButton* delete_;
    QPushButton* up_;
    QPushButton* down_;
};

}  // namespace qel::host::lists
