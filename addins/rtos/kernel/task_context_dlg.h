// The "Context" dialog (a task's id, state, priority and saved registers,
// with View and Set..) and its "Set Context Data" dialog (one saved
// register and a value for it).
#pragma once

#include "addins/rtos/kernel/task_context_reader.h"

#include <QDialog>
#include <QFont>

#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;

class CTaskContextDlg : public QDialog {
    Q_OBJECT
public:
    // With a task the field shows its id and View runs as the dialog opens.
    CTaskContextDlg(const qel::rtos::TaskContextReader& reader, const QFont& font, std::optional<std::uint32_t> task,
                    QWidget* parent);

    void OnView();
    void OnSet();
    QLineEdit* TaskField() const { return taskId_; }
    QListWidget* List() const { return list_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void Fill(const std::string& listing);

    const qel::rtos::TaskContextReader& reader_;
    QLineEdit* taskId_ = nullptr;
    QListWidget* list_ = nullptr;
    bool autoView_ = false;
};

class CSetContextDataDlg : public QDialog {
    Q_OBJECT
public:
    CSetContextDataDlg(const qel::rtos::TaskContextReader& reader, std::uint32_t task, QWidget* parent);

    void accept() override;
    int ChosenRegister() const { return register_; }
    std::uint32_t ChosenValue() const { return value_; }
    QComboBox* Registers() const { return registers_; }
    QLineEdit* ValueField() const { return valueText_; }

private:
    const qel::rtos::TaskContextReader& reader_;
    QComboBox* registers_ = nullptr;
    QLineEdit* valueText_ = nullptr;
    int register_ = 0;
    std::uint32_t value_ = 0;
};
