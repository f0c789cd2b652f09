// The C watch family's one-field dialogs: "Add" and "Add*" take an
// expression, "Set" a value. OK closes them unchecked; the window checks.
#pragma once

#include "platform/portable_types.h"

#include <QDialog>
#include <QString>

class QLineEdit;

class QEL_EXPORT CCwatchExpressionDlg : public QDialog {
    Q_OBJECT
public:
    int DoModal() { return exec(); }
    QString m_strExpression;
    QLineEdit* ExpressionEdit() const { return edit_; }
    void accept() override;

protected:
    CCwatchExpressionDlg(const QString& caption, const char* editId, QWidget* parent);
    void showEvent(QShowEvent* event) override;

private:
    QLineEdit* edit_ = nullptr;
};

class QEL_EXPORT CAddCwatchDlg : public CCwatchExpressionDlg {
    Q_OBJECT
public:
    explicit CAddCwatchDlg(QWidget* parent = nullptr);
};

class QEL_EXPORT CAddCwatchPtrDlg : public CCwatchExpressionDlg {
    Q_OBJECT
public:
    explicit CAddCwatchPtrDlg(QWidget* parent = nullptr);
};

class QEL_EXPORT CSetCwatchDlg : public CCwatchExpressionDlg {
    Q_OBJECT
public:
    explicit CSetCwatchDlg(QWidget* parent = nullptr);
};
