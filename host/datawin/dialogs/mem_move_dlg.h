// "Move": copies a range of target memory to another address. The dialog
// only collects and checks; the window moves.
#pragma once

#include "host/frame/dialogs/dialog_errors.h"
#include "platform/portable_types.h"

#include <QDialog>
#include <QString>

#include <cstdint>

class CVqComboBox;

class QEL_EXPORT CMemMoveDlg : public QDialog {
    Q_OBJECT
public:
    static constexpr std::uint32_t kTemplate = 154;
    explicit CMemMoveDlg(QWidget* parent = nullptr);

    int DoModal() { return exec(); }
    void SetErrors(qel::host::DialogErrors errors) { errors_ = std::move(errors); }

    // Start and end are preset by the window; the destination starts empty.
    QString m_strStart;
    QString m_strEnd;
    QString m_strMove;
    std::uint32_t m_dwStart = 0;
    std::uint32_t m_dwEnd = 0;
    std::uint32_t m_dwMove = 0;
    int m_bExpResult = 0;

    CVqComboBox* StartBox() const { return start_; }
    CVqComboBox* EndBox() const { return end_; }
    CVqComboBox* MoveBox() const { return move_; }
    void accept() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    qel::host::DialogErrors errors_;
    CVqComboBox* start_ = nullptr;
    CVqComboBox* end_ = nullptr;
    CVqComboBox* move_ = nullptr;
    bool initialised_ = false;
};
