// The kernel trace's four dialogs: the trace colours, the grid time and
// zoom rates, the service-call pick-up (modal) and the service-call search
// (modeless, owned by the trace view that created it).
#pragma once

#include "addins/rtos/kntrace/trace_dialog_data.h"
#include "host/frame/dialogs/dialog_errors.h"

#include <QDialog>

#include <array>

class QCheckBox;
class QLineEdit;
class QListWidget;
class QRadioButton;
class QFrame;

class CTraceColorDlg : public QDialog {
    Q_OBJECT
public:
    explicit CTraceColorDlg(QWidget* parent = nullptr);
    // Filled by the owner before the dialog runs, read back after OK.
    qel::rtos::TraceColours m_Colors{};

    // The colour button of member i: the colour chooser, then the samples.
    void OnColorButton(std::size_t member);
    void OnReset(qel::rtos::TraceColourGroup group);
    QFrame* Sample(std::size_t member) const { return samples_[member]; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void Repaint();
    std::array<QFrame*, qel::rtos::kTraceColours> samples_{};
};

class CTraceValueDlg : public QDialog {
    Q_OBJECT
public:
    explicit CTraceValueDlg(QWidget* parent = nullptr);
    qel::rtos::TraceValues m_Values;
    void accept() override;
    QLineEdit* Field(int index) const { return fields_[static_cast<std::size_t>(index)]; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    std::array<QLineEdit*, 7> fields_{};
};

// The controls the pick-up and search dialogs share.
class SystemCallConditions : public QObject {
    Q_OBJECT
public:
    explicit SystemCallConditions(QDialog* dialog);
    QWidget* Widget() const { return widget_; }
    // The conditions; none, with the error shown and the failing field's
    // text selected, when a set field does not evaluate.
    std::optional<qel::rtos::SystemCallCriteria> Gather();
    QCheckBox* Check(int index) const { return checks_[static_cast<std::size_t>(index)]; }
    QLineEdit* Edit(qel::rtos::CriteriaField field) const { return edits_[static_cast<std::size_t>(field)]; }
    QListWidget* Names() const { return names_; }
    QListWidget* Errors() const { return errors_; }
    // How a refusal is shown; the host's error display unless replaced.
    qel::host::DialogErrors m_Errors = qel::host::standardDialogErrors();

private:
    void FollowChecks();
    QWidget* widget_ = nullptr;
    // Function code, R1, R2, R3, A0, error code, R1, R2, R3 at the return.
    std::array<QCheckBox*, 9> checks_{};
    std::array<QLineEdit*, 7> edits_{};
    QListWidget* names_ = nullptr;
    QListWidget* errors_ = nullptr;
};

class CSysCallPickUpDlg : public QDialog {
    Q_OBJECT
public:
    explicit CSysCallPickUpDlg(QWidget* parent = nullptr);
    void accept() override;
    qel::rtos::SystemCallCriteria m_Criteria;
    SystemCallConditions& Conditions() { return *conditions_; }

private:
    SystemCallConditions* conditions_ = nullptr;
};

// What the search dialog needs of the trace view that owns it.
class SystemCallSearchOwner {
public:
    virtual ~SystemCallSearchOwner() = default;
    // 1 when a call meeting the conditions was found and the indicator
    // moved to it, else 0.
    virtual int Search(int direction, const qel::rtos::SystemCallCriteria& criteria) = 0;
    // The dialog has closed; the owner forgets it.
    virtual void SearchDialogClosed() = 0;
};

class CSysCallSearchDlg : public QDialog {
    Q_OBJECT
public:
    CSysCallSearchDlg();
    // Remembers the owner and shows the dialog modeless; false when the
    // dialog could not be made (the caller then deletes it).
    bool Create(SystemCallSearchOwner* owner);
    void OnFindNext();
    int Direction() const;
    SystemCallConditions& Conditions() { return *conditions_; }
    QRadioButton* Backward() const { return backward_; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    SystemCallSearchOwner* owner_ = nullptr;
    QRadioButton* forward_ = nullptr;
    QRadioButton* backward_ = nullptr;
    SystemCallConditions* conditions_ = nullptr;
};
