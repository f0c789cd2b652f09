// The program's source files to choose one from (the Go option dialog's
// "Refer..." button).
#pragma once

#include "platform/portable_types.h"

#include <QDialog>
#include <QString>

class QListWidget;

class QEL_EXPORT CSrcSelectDlg : public QDialog {
    Q_OBJECT
public:
    explicit CSrcSelectDlg(QWidget* parent = nullptr);

    // The chosen file after OK.
    QString FileName() const { return fileName_; }
    QListWidget* List() const { return list_; }

    void accept() override;

private:
    QListWidget* list_ = nullptr;
    QString fileName_;
};
