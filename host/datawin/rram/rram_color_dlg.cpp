/*
 * Offers one combo box per access colour, each filled with the same named colours and swatches.
 * The boxes, m_Colors and kAccessColourLabels share one index, so a change of order in one has to
 * be made in the others. The first show selects the entries of the preset colours, and OK copies
 * the selected ones back.
 */
#include "host/datawin/rram/rram_color_dlg.h"

#include "host/datawin/rram/rram_dialog_checks.h"
#include "host/frame/controls/colour_ref.h"

#include <QColor>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QPixmap>
#include <QVBoxLayout>

using qel::host::kRamMonitorColours;

CRramColorDlg::CRramColorDlg(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Access Color"));
    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    for (std::size_t i = 0; i < boxes_.size(); ++i) {
        const auto label = qel::host::kAccessColourLabels[i];
        grid->addWidget(new QLabel(QString::fromLatin1(label.data(), int(label.size())) + ':', this), int(i), 0);
        boxes_[i] = new QComboBox(this);
        for (const auto& colour : kRamMonitorColours) {
            QPixmap swatch(16, 12);
            swatch.fill(qel::host::colourFromRef(colour.colour));
            // The colour value travels as the item's data, so accept can take it from the selected
            // entry without going back to the table.
            boxes_[i]->addItem(QIcon(swatch), QString::fromLatin1(colour.name.data(), int(colour.name.size())),
                               colour.colour);
        }
        grid->addWidget(boxes_[i], int(i), 1);
    }
    layout->addLayout(grid);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &CRramColorDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CRramColorDlg::reject);
    layout->addWidget(buttons);
}

void CRramColorDlg::showEvent(QShowEvent* event) {
    if (!initialised_) {
        initialised_ = true;
        // A colour outside the table gives -1, an empty selection that accept recognises and
        // skips. The lookup ignores the top byte: 0x010000FF selects Red, and OK then stores
        // 0x000000FF.
        for (std::size_t i = 0; i < boxes_.size(); ++i)
            boxes_[i]->setCurrentIndex(qel::host::ramMonitorColourIndex(m_Colors[i]).value_or(-1));
    }
    QDialog::showEvent(event);
}

void CRramColorDlg::accept() {
    // A colour the combos do not offer stays as it was.
    for (std::size_t i = 0; i < boxes_.size(); ++i)
        if (boxes_[i]->currentIndex() >= 0) m_Colors[i] = boxes_[i]->currentData().toUInt();
    QDialog::accept();
}
