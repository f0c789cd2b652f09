// "Sampling Period": how often the RAM monitor's values are read while the
// target runs, 10 to 10000 milliseconds.
#pragma once

#include "platform/portable_types.h"

#include <QDialog>

#include <cstdint>
#include <functional>

class QLineEdit;

class QEL_EXPORT CRramSamplingDlg : public QDialog {
    Q_OBJECT
public:
    explicit CRramSamplingDlg(QWidget* parent = nullptr);

    int DoModal() { return exec(); }
    // Shows an error (0: the core's current one) and gives its kind.
    void SetErrorDisplay(std::function<std::int32_t(int)> show) { show_ = std::move(show); }

    std::int32_t m_nPeriod = 100;

    QLineEdit* PeriodEdit() const { return period_; }
    void accept() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    std::function<std::int32_t(int)> show_;
    QLineEdit* period_ = nullptr;
    bool initialised_ = false;
};
