// A progress dialog with a percentage bar and a Cancel button, shown by its
// constructor over the window it belongs to, which stays disabled until the
// dialog goes away. The caller polls CheckCancel between its steps.
#pragma once

#include "host/frame/dialogs/progress_percent.h"
#include "host/frame/dialogs/window_disabler.h"
#include "platform/portable_types.h"

#include <QDialog>

#include <cstdint>

class QLabel;
class QPushButton;

namespace qel::host {
class ProgressBar;
}

class QEL_EXPORT CCancelDlg : public QDialog {
    Q_OBJECT
public:
    // total: the position that means 100 %; -1 shows no bar.
    CCancelDlg(const char* title, const char* message, std::int32_t total,
               QWidget* parent = nullptr);
    ~CCancelDlg() override;

    // Draws the progress for the position, delivers what waits and returns
    // 1 once Cancel was pressed.
    int CheckCancel(std::int32_t position);

    qel::host::ProgressBar* Bar() const { return bar_; }
    QPushButton* CancelButton() const { return cancelButton_; }
    int PaintCount() const;

protected:
    void reject() override;

private:
    qel::host::ProgressPercent percent_;
    std::int32_t position_ = 0;
    int cancelled_ = 0;
    QLabel* message_ = nullptr;
    qel::host::ProgressBar* bar_ = nullptr;
    QPushButton* cancelButton_ = nullptr;
    qel::host::WindowDisabler disabled_;
};
