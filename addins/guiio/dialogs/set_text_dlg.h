// "Set Text Dialog": a text item's text, font and colours.
#pragma once

#include "addins/guiio/model/panel_items.h"

#include <QDialog>

class QLabel;
class QLineEdit;

class CSetTextDlg : public QDialog {
    Q_OBJECT
public:
    explicit CSetTextDlg(QWidget* parent = nullptr);

    int DoModal() { return exec(); }
    void accept() override;

    // Given at opening and read after OK.
    qel::guiio::GuiPanelText m_Text;

    QLineEdit* TextEdit() const { return text_; }
    QLabel* FaceLabel() const { return face_; }
    QLabel* SizeLabel() const { return size_; }

    // The buttons' work: the font and colour dialogs.
    void OnFont();
    void OnTextColor();
    void OnBackColor();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void showSettings();

    QLineEdit* text_ = nullptr;
    QLabel* face_ = nullptr;
    QLabel* size_ = nullptr;
    QWidget* textSwatch_ = nullptr;
    QWidget* backSwatch_ = nullptr;
    bool initialised_ = false;
};
