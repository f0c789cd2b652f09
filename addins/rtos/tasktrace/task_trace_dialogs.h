// The task trace window's three dialogs: where the running task's
// identifier lives and how a task is named (RTOS Information), the five
// task trace colours, and the grid time and zoom rates.
#pragma once

#include "addins/rtos/kntrace/trace_dialogs.h"
#include "addins/rtos/tasktrace/rtos_information.h"
#include "addins/rtos/tasktrace/task_trace_colors.h"
#include "host/frame/dialogs/dialog_errors.h"

#include <QDialog>

#include <array>
#include <string>
#include <vector>

class CVqComboBox;
class QComboBox;
class QFrame;
class QLineEdit;
class QPushButton;

class CRtosInfoDlg : public QDialog {
    Q_OBJECT
public:
    explicit CRtosInfoDlg(QWidget* parent = nullptr);

    // The three texts the dialog exchanges with its controls.
    std::string m_Address;
    std::string m_SizeText;
    std::string m_Entry;

    void OnDefault();
    void accept() override;

    CVqComboBox* AddressBox() const { return address_; }
    QComboBox* SizeList() const { return size_; }
    QLineEdit* EntryField() const { return entry_; }
    QPushButton* DefaultButton() const { return default_; }
    // How the refusal of an empty address is shown; the host's beep unless
    // replaced.
    qel::host::DialogErrors m_Errors = qel::host::standardDialogErrors();

private:
    void ShowMembers();
    void TakeMembers();

    CVqComboBox* address_ = nullptr;
    QComboBox* size_ = nullptr;
    QLineEdit* entry_ = nullptr;
    QPushButton* default_ = nullptr;
    std::vector<qel::rtos::PidSizeItem> sizes_;
};

class CTaskTraceColorDlg : public QDialog {
    Q_OBJECT
public:
    explicit CTaskTraceColorDlg(QWidget* parent = nullptr);
    // Filled by the owner before the dialog runs, read back after OK.
    qel::rtos::TaskTraceColors m_Colors = qel::rtos::defaultTaskTraceColors();

    // The colour button of a colour: the colour chooser, then the swatches.
    void OnColorButton(int color);
    void OnResetTaskStatus();
    void OnResetOthers();
    QFrame* Swatch(int color) const { return swatches_[static_cast<std::size_t>(color)]; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void Repaint();
    std::array<QFrame*, qel::rtos::kTaskTraceColorCount> swatches_{};
};

// The grid time and the two rates; the fields and their checks are those of
// the kernel trace's value dialog.
class CTaskTraceValueDlg : public CTraceValueDlg {
    Q_OBJECT
public:
    explicit CTaskTraceValueDlg(QWidget* parent = nullptr);
};
