// A yes/no question of the data windows, asked through the user-interface
// services so that it works the same with and without a display.
#pragma once

#include "platform/portable_types.h"

#include <QString>

class QWidget;

class QEL_EXPORT CWarnDlg {
public:
    static constexpr int kYes = 6;
    static constexpr int kNo = 7;

    explicit CWarnDlg(const QString& text, QWidget* parent = nullptr);
    virtual ~CWarnDlg();

    // Asks the question under the caption "Warning"; kYes or kNo.
    virtual int DoModal();

    QString m_strText;
};
