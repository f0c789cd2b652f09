// A spin control attached to the edit field on its left: its two arrows, and
// the Up and Down keys typed in the field, set the field's number within the
// spin's range (spin_value.h). The field stays an ordinary edit whose text
// its owner reads and checks as typed; the spin is greyed with it.
#pragma once

#include "host/frame/controls/spin_value.h"
#include "platform/portable_types.h"

#include <QLineEdit>
#include <QPointer>
#include <QWidget>

class QHBoxLayout;
class QToolButton;

class QEL_EXPORT CSpinButtonCtrl : public QWidget {
public:
    CSpinButtonCtrl(QLineEdit* buddy, qel::host::SpinRange range, QWidget* parent = nullptr);

    QLineEdit* buddy() const { return buddy_.data(); }
    qel::host::SpinRange range() const { return range_; }
    QToolButton* upArrow() const { return up_; }
    QToolButton* downArrow() const { return down_; }
    // Up (positive) or down from the field's number; the field shows the result.
    void step(int steps);

    // The field with its spin right beside it, as one row.
    static QHBoxLayout* attach(QLineEdit* buddy, CSpinButtonCtrl* spin);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The field goes first when the page that holds both is deleted.
    QPointer<QLineEdit> buddy_;
    qel::host::SpinRange range_;
    // The value last shown, stepped from when the field holds no number.
    int last_;
    QToolButton* up_;
    QToolButton* down_;
};
