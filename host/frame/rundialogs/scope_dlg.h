// Debug > Scope: the program's objects, the current one selected; OK makes
// the chosen object the one whose names the symbol layer looks up first.
#pragma once

#include "host/frame/dialogs/dialog_errors.h"
#include "platform/portable_types.h"

#include <QDialog>

class QListWidget;
class QPushButton;

class QEL_EXPORT CScopeDlg : public QDialog {
    Q_OBJECT
public:
    explicit CScopeDlg(QWidget* parent = nullptr);

    QListWidget* List() const { return list_; }
    QPushButton* OkButton() const { return ok_; }
    void SetErrors(qel::host::DialogErrors errors) { errors_ = std::move(errors); }

    void accept() override;

private:
    qel::host::DialogErrors errors_;
    QListWidget* list_ = nullptr;
    QPushButton* ok_ = nullptr;
};
