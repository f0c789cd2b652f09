// "Followed Stack Pointer": which pointer register the memory window
// follows, or none.
#pragma once

#include "platform/portable_types.h"

#include <QDialog>

class QComboBox;

namespace qel::host {
class MemoryViewModel;
}

class QEL_EXPORT CFollowSPDlg : public QDialog {
    Q_OBJECT
public:
    static constexpr unsigned kTemplate = 347;
    CFollowSPDlg(int follow, int row, const qel::host::MemoryViewModel& model, QWidget* parent = nullptr);

    int DoModal() { return exec(); }
    int m_bFollow = 0;
    int m_nRow = 0;
    QComboBox* PointerBox() const { return box_; }
    void accept() override;

private:
    QComboBox* box_ = nullptr;
    int rows_ = 0;
};
