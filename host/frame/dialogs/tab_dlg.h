// The tab-width dialog: the width in characters used to expand tabs in
// source text, from 1 to 32, typed as an expression.
#pragma once

#include "platform/portable_types.h"

#include <QDialog>
#include <QString>

#include <cstdint>

class QLineEdit;

class QEL_EXPORT CTab : public QDialog {
    Q_OBJECT
public:
    static constexpr std::int32_t kWidthOutOfRange = 2204;

    explicit CTab(QWidget* parent = nullptr);

    // Shows the width in the field when the dialog opens.
    void OnInitDialog();
    // Takes the field's value: closes with OK for 1 to 32; otherwise shows
    // the error and stays open (the width keeps the rejected value).
    void OnOK();

    QLineEdit* Edit() const { return edit_; }

    QString m_strText;
    std::int32_t m_nTab = 0;  // set by the caller before the dialog runs

protected:
    void showEvent(QShowEvent* event) override;
    void accept() override;

private:
    QLineEdit* edit_ = nullptr;
};
