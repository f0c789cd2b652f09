// The list dialogs of custom windows and script commands, and their entry
// dialogs, drawn with Qt over CommandListModel. The script-command dialogs
// are the custom-window ones on the other section, without Run and without
// the menu box. Controls carry their ids as
// object names ("1108" the list, "1109" Run, ...), as the tests find them.
#pragma once

#include "host/frame/lists/command_list_model.h"
#include "platform/portable_types.h"

#include <QDialog>

#include <functional>
#include <memory>

class QCheckBox;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace qel::host::lists {

class QEL_EXPORT CCustomWindowEntryDlg : public QDialog {
public:
    explicit CCustomWindowEntryDlg(QWidget* parent = nullptr) : CCustomWindowEntryDlg(kCustomWindows, parent) {}

    void setValues(const QString& title, const QString& path, bool inMenu);
    QString title() const;
    QString path() const;
    bool inMenu() const { return inMenu_; }

    void accept() override;

protected:
    CCustomWindowEntryDlg(const ListKind& kind, QWidget* parent);

private:
    void refer();

    const ListKind& kind_;
    QLineEdit* path_;
    QLineEdit* title_;
    QCheckBox* menu_;
    bool inMenu_ = false;
};

class QEL_EXPORT CScriptCommandEntryDlg final : public CCustomWindowEntryDlg {
public:
    explicit CScriptCommandEntryDlg(QWidget* parent = nullptr) : CCustomWindowEntryDlg(kScriptCommands, parent) {}
};

class QEL_EXPORT CCustomWindowListDlg : public QDialog {
public:
    // Shows the entry dialog and answers whether it was confirmed (tests
    // answer for a person).
    using EntryEditor = std::function<bool(CCustomWindowEntryDlg&)>;

    CCustomWindowListDlg(const std::filesystem::path& profile, bool macroEngineLoaded, QWidget* parent = nullptr)
        : CCustomWindowListDlg(kCustomWindows, profile, macroEngineLoaded, parent) {}

    CommandListModel& model() { return model_; }
    void setEntryEditor(EntryEditor editor) { editEntry_ = std::move(editor); }

    void add();
    void edit();
    void remove();
    void move(int step);
    void run();
    // Close: stores the list and ends with Accepted.
    void accept() override;

protected:
    CCustomWindowListDlg(const ListKind& kind, const std::filesystem::path& profile, bool macroEngineLoaded,
                         QWidget* parent);
    virtual std::unique_ptr<CCustomWindowEntryDlg> makeEntryDialog();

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

class QEL_EXPORT CScriptCommandListDlg final : public CCustomWindowListDlg {
public:
    CScriptCommandListDlg(const std::filesystem::path& profile, bool macroEngineLoaded, QWidget* parent = nullptr)
        : CCustomWindowListDlg(kScriptCommands, profile, macroEngineLoaded, parent) {}

protected:
    std::unique_ptr<CCustomWindowEntryDlg> makeEntryDialog() override;
};

}  // namespace qel::host::lists
