/*
 * Builds the pieces that several trace dialogs share: the button row, a titled group of colour
 * swatches with buttons, and the painting of those swatches. colourGroup hands each swatch back
 * through the caller's span, and paintSwatches later colours them from an array with the same
 * indexes. The groups must therefore be built before the first painting.
 */
#include "addins/rtos/kntrace/trace_dialog_parts.h"

#include "addins/rtos/kntrace/time_chart_painter.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QPushButton>

namespace qel::rtos {

QDialogButtonBox* okCancel(QDialog* dialog) {
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    // The slot is virtual, so a dialog that overrides accept can check its fields and stay open.
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    return buttons;
}

QGroupBox* colourGroup(QDialog* dialog, const ColourGroupSpec& spec, std::span<const ColourRow> rows,
                       std::span<QFrame*> swatches, const std::function<void(std::size_t)>& onColour,
                       const std::function<void()>& onReset) {
    auto* box = new QGroupBox(QString::fromLatin1(spec.title));
    auto* grid = new QGridLayout(box);
    int row = 0;
    for (const ColourRow& colour : rows) {
        auto* swatch = new QFrame;
        swatch->setObjectName(QString::number(colour.swatch));
        swatch->setFrameShape(QFrame::Box);
        swatch->setFixedSize(28, 14);
        // Without this the frame would not fill itself with the palette's Window colour, which is
        // what paintSwatches sets.
        swatch->setAutoFillBackground(true);
        // The index must lie inside the caller's span; it is not checked here.
        swatches[colour.index] = swatch;
        auto* button = new QPushButton(QString::fromLatin1(colour.label));
        button->setObjectName(QString::number(colour.button));
        if (!spec.buttonsTakeEnter) button->setAutoDefault(false);
        // The callback is captured by copy, because the caller's function object may be a
        // temporary that is gone before the click.
        QObject::connect(button, &QPushButton::clicked, dialog, [onColour, index = colour.index] { onColour(index); });
        grid->addWidget(swatch, row, 0);
        grid->addWidget(button, row, 1);
        ++row;
    }
    auto* reset = new QPushButton(QStringLiteral("Reset"));
    reset->setObjectName(QString::number(spec.resetId));
    if (!spec.buttonsTakeEnter) reset->setAutoDefault(false);
    QObject::connect(reset, &QPushButton::clicked, dialog, [onReset] { onReset(); });
    grid->addWidget(reset, row, 1);
    // The empty row below "Reset" takes the spare height, keeping the rows together at the top.
    grid->setRowStretch(row + 1, 1);
    return box;
}

void paintSwatches(std::span<QFrame* const> swatches, std::span<const std::uint32_t> colours) {
    for (std::size_t i = 0; i < swatches.size() && i < colours.size(); ++i) {
        QPalette palette = swatches[i]->palette();
        palette.setColor(QPalette::Window, colorFromRef(colours[i]));
        swatches[i]->setPalette(palette);
        swatches[i]->update();
    }
}

}  // namespace qel::rtos
