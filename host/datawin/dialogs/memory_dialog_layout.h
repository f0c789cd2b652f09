// The form the memory windows' dialogs share: labelled rows of address
// combos and other controls, then OK and Cancel.
#pragma once

#include <QString>

class CVqComboBox;
class QDialog;
class QGridLayout;
class QPushButton;
class QVBoxLayout;
class QWidget;

namespace qel::host {

class MemoryDialogForm {
public:
    explicit MemoryDialogForm(QDialog* dialog);
    // An address combo of labels under its static; its object name is the
    // control's id.
    CVqComboBox* addressRow(const char* label, const char* id);
    // Any control under a label; returns the label.
    QWidget* row(const QString& label, QWidget* control);
    QVBoxLayout* body() const { return layout_; }
    // OK and Cancel, connected to accept and reject.
    void finish();
    QPushButton* ok() const { return ok_; }

private:
    QDialog* dialog_;
    QVBoxLayout* layout_;
    QGridLayout* grid_;
    int rows_ = 0;
    QPushButton* ok_ = nullptr;
};

// Fills an address combo with the labels; emptied when they cannot be had.
void fillAddressBox(CVqComboBox* box);

}  // namespace qel::host
