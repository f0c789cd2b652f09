// "BASE": the base address of the coverage area, typed or picked from the
// program's labels.
#pragma once

#include "host/srcwin/coverage_base.h"

#include <QDialog>

class CVqComboBox;
class QLabel;

class QEL_EXPORT CCovBase : public QDialog {
    Q_OBJECT
public:
    static constexpr std::uint32_t kTemplate = 272;

    explicit CCovBase(QWidget* parent = nullptr);
    // The core the dialog asks; the program's unless given.
    CCovBase(const qel::host::CoreFunctions& core, QWidget* parent);

    int DoModal() { return exec(); }
    CVqComboBox* AddressBox() const { return box_; }
    QLabel* RangeLabel() const { return range_; }

    // Set by the caller before the dialog runs; the new base after OK.
    std::uint32_t m_dwBase = 0;
    std::uint32_t m_dwLimit = 0;
    QString m_strText;

    void accept() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    const qel::host::CoreFunctions& core_;
    CVqComboBox* box_ = nullptr;
    QLabel* range_ = nullptr;
};
