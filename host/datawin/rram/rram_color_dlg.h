// "Access Color": the six colours in which the RAM monitor's values are
// drawn by how the target last touched them, each chosen among eight.
#pragma once

#include "platform/portable_types.h"

#include <QDialog>

#include <array>
#include <cstdint>

class QComboBox;

class QEL_EXPORT CRramColorDlg : public QDialog {
    Q_OBJECT
public:
    explicit CRramColorDlg(QWidget* parent = nullptr);

    int DoModal() { return exec(); }

    // READ text, READ background, WRITE text, WRITE background, NONE text,
    // NONE background (0x00BBGGRR); preset before, taken back after OK.
    std::array<std::uint32_t, 6> m_Colors{};

    QComboBox* ColourBox(int index) const { return boxes_[std::size_t(index)]; }
    void accept() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    std::array<QComboBox*, 6> boxes_{};
    bool initialised_ = false;
};
