// Drawing of the ASM watch window: the header, the rows the model keeps
// current, the access colours of monitored values and the cursor markers.
#include "host/datawin/asmwatch/watch_value_format.h"
#include "host/datawin/asmwatch/watch_view.h"
#include "host/frame/controls/colour_ref.h"
#include "host/frame/controls/draw_3d.h"

#include <QPainter>
#include <QPalette>

using qel::host::AsmWatchRow;

// Packs each colour with red in the low byte, green in the next and blue in the third, so red 255,
// green 128, blue 0 becomes 0x0080FF. Text comes first in the returned pair, then background.
qel::host::AsmWatchModel::CellColours CWatchView::DefaultColours() const {
    const QColor text = palette().color(QPalette::Text);
    const QColor base = palette().color(QPalette::Base);
    auto ref = [](const QColor& c) {
        return std::uint32_t(c.red()) | std::uint32_t(c.green()) << 8 | std::uint32_t(c.blue()) << 16;
    };
    return {ref(text), ref(base)};
}

// Later steps paint over earlier ones: the background fill, the header buttons, the rows, then the
// markers and the drag marks. Moving the fill or the rows down would wipe out what was drawn
// before them.
void CWatchView::OnDraw(QPainter* painter) {
    painter->setFont(font_);
    painter->fillRect(viewport()->rect(), palette().color(QPalette::Base));
    const auto columns = Columns();
    CDraw3D draw;
    const char* titles[5] = {"Addr:Bit", "Expression", "Size", "Radix", "Data"};
    for (int i = 0; i < 5; ++i) {
        // A column whose right edge is not beyond its left one has no width, so it gets no header
        // button.
        if (columns[std::size_t(i)].right <= columns[std::size_t(i)].left) continue;
        const QRect cell(columns[std::size_t(i)].left, 0, columns[std::size_t(i)].right - columns[std::size_t(i)].left,
                         rowHeight_);
        draw.Draw3DButton(painter, cell, QString::fromLatin1(titles[i]), 0, 0, viewport());
    }
    // The rows the model already read; painting never reads the target.
    const int shown = VisibleRows() + 1;
    // One row more than VisibleRows() is drawn, and DrawMarkers accepts the same extra row. An
    // index without an entry passes null, which draws an empty row rather than leaving a gap.
    for (int i = 0; i < shown; ++i) {
        const int index = model_->topRow() + i;
        DrawRow(painter, i, model_->isEntry(index) ? &model_->row(index) : nullptr);
    }
    DrawMarkers(painter);
    DrawDragStartRect(painter);
    // The Expression column's new border while it is dragged.
    if (resizing_) {
        // This mode inverts the pixels already there, so the black given to fillRect has no effect
        // on the result. The two-pixel line covers resizeX_ - 1 and resizeX_, and the normal mode
        // is put back for later drawing.
        painter->setCompositionMode(QPainter::RasterOp_NotDestination);
        painter->fillRect(QRect(resizeX_ - 1, 0, 2, viewport()->height()), Qt::black);
        painter->setCompositionMode(QPainter::CompositionMode_SourceOver);
    }
}

void CWatchView::DrawRow(QPainter* painter, int i, const AsmWatchRow* row) const {
    CDraw3D draw;
    const QColor text = palette().color(QPalette::Text);
    const QColor base = palette().color(QPalette::Base);
    auto cell = [&](ColumnIndex column) { return CellRect(i, column); };
    // Clipping to the cell keeps a long text from running into the next column. It is switched off
    // again so that the following cells are not cut by this rectangle.
    auto textCell = [&](const QRect& rect, const QString& shown, const QColor& fore, const QColor& back) {
        painter->fillRect(rect, back);
        painter->setPen(fore);
        painter->setClipRect(rect);
        painter->drawText(rect, Qt::AlignLeft | Qt::AlignVCenter, shown);
        painter->setClipping(false);
    };
    const auto& layout = model_->layout();
    const int digits = model_->addressDigits();
    if (layout.addressShown) {
        const QString address = row ? QString::fromStdString(qel::host::addressCellText(*row, digits)) : QString();
        draw.Draw3DButton(painter, cell(kAddress), address, 0, 0, viewport());
    }
    QRect expression = cell(kExpression);
    // The first character width of the Expression and Data cells stays free of text, because
    // DrawMarkers puts the cursor circles there.
    painter->fillRect(expression.left(), expression.top(), charWidth_, rowHeight_, base);
    expression.setLeft(expression.left() + charWidth_);
    textCell(expression, row ? QString::fromStdString(row->point.shownExpression()) : QString(), text, base);
    if (layout.sizeShown)
        draw.Draw3DButton(painter, cell(kSize),
                          row ? QString::fromLatin1(qel::host::sizeName(row->point.sizeCode).data()) : QString(), 0, 0,
                          viewport());
    draw.Draw3DButton(painter, cell(kRadix),
                      row ? QString::fromLatin1(qel::host::radixName(row->point).data()) : QString(), 0, 0, viewport());
    QRect data = cell(kData);
    painter->fillRect(data.left(), data.top(), charWidth_, rowHeight_, base);
    data.setLeft(data.left() + charWidth_);
    QString value;
    // dataOffset() is the number of leading characters scrolled out: with offset 3, "12345678"
    // shows as "45678". The size test leaves the value empty once the offset reaches its length
    // and keeps substr from throwing on a position past the end.
    if (row && int(row->point.valueText.size()) > model_->dataOffset())
        value = QString::fromStdString(row->point.valueText.substr(std::size_t(model_->dataOffset())));
    const auto colours = row ? model_->dataColours(model_->topRow() + i) : std::nullopt;
    if (colours) {
        painter->fillRect(data, base);
        // The access colour covers no more than the text itself, cut at the cell's width: a 48
        // pixel text in a 200 pixel cell colours 48 pixels. The rest keeps the base colour from
        // the fill above.
        QRect used = data;
        used.setWidth(std::min(data.width(), QFontMetrics(font_).horizontalAdvance(value)));
        textCell(used, value, qel::host::colourFromRef(colours->text), qel::host::colourFromRef(colours->background));
    } else {
        textCell(data, value, text, base);
    }
}

void CWatchView::DrawMarkers(QPainter* painter) const {
    // The cursor row is counted in model rows, so the top row is subtracted: cursor 12 with top
    // row 10 gives screen row 2. A cursor scrolled out of view draws no marker.
    const int row = model_->cursorRow() - model_->topRow();
    if (row < 0 || row > VisibleRows()) return;
    const int diameter = std::min(charWidth_, rowHeight_);
    painter->setPen(QPen(QColor(255, 0, 0), 1));
    painter->setBrush(QColor(255, 0, 0));
    for (ColumnIndex column : {kExpression, kData}) {
        const QRect cell = CellRect(row, column);
        const QRect marker(cell.left(), cell.top(), charWidth_, rowHeight_);
        painter->drawEllipse(QRect(0, 0, diameter, diameter).translated(marker.center() - QPoint(diameter / 2, diameter / 2)));
    }
    // OnDraw hands the same painter on to DrawDragStartRect, which would otherwise start with the
    // red brush.
    painter->setBrush(Qt::NoBrush);
}
