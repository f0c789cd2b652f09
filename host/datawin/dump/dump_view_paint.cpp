// Drawing of the dump window: the title row, the address cells, the lines
// the byte window holds, the highlighted unit and the selection.
#include "host/datawin/dump/dump_view.h"

#include "host/frame/controls/draw_3d.h"
#include "host/frame/profile/profile_functions.h"
#include "platform/system/code_page.h"

#include <QPainter>
#include <QPalette>

#include <cstdio>

using qel::host::DumpViewModel;
using qel::host::kDumpAddressChars;
using qel::host::kDumpBytesPerLine;
using qel::host::kDumpTextChars;

namespace {

// Reads the profile string at each call, so a changed colour takes effect at the next paint.
// Yellow is returned as a literal on a failed scan because sscanf may already have stored some
// parts: "10,20" sets red and green and then stops. Three numbers out of range are clamped, so
// "300,-5,0" gives 255,0,0.
QColor highlightColour() {
    const std::string stored = AfxGetProfileString("DumpWin", "DispAddrColor", "255,255,0");
    int red = 255, green = 255, blue = 0;
    if (std::sscanf(stored.c_str(), "%d,%d,%d", &red, &green, &blue) != 3) return QColor(255, 255, 0);
    return QColor(std::clamp(red, 0, 255), std::clamp(green, 0, 255), std::clamp(blue, 0, 255));
}

}  // namespace

// ASCII goes through Latin-1, one character a byte. For the Japanese codes the whole line is
// converted at once, and only when that fails is it taken apart pair by pair, so that one bad pair
// does not cost the rest of the line.
QString CDumpView::LineTextShown(std::uint32_t lineAddress) const {
    const std::string bytes = model_->lineText(lineAddress);
    if (model_->Get_DispDxData_Code() == qel::host::kCharAscii) return QString::fromLatin1(bytes);
    if (const auto text = qel::system::shiftJisToUtf8(bytes)) return QString::fromStdString(*text);
    // A pair the code page has no character for: shown as two dots.
    QString shown;
    // A byte from 0x80 up is taken as the first of a pair, as lineText makes them. With "A", an
    // unknown pair and "B" the result is "A..B": i goes 0, 1, then past the second byte to 3.
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const auto byte = static_cast<unsigned char>(bytes[i]);
        if (byte < 0x80) {
            shown += QChar(byte);
            continue;
        }
        const auto pair = qel::system::shiftJisToUtf8(bytes.substr(i, 2));
        shown += pair ? QString::fromStdString(*pair) : QStringLiteral("..");
        ++i;
    }
    return shown;
}

// The cell of the unit that holds the address, or an empty rectangle when its row is not on show.
// With top 0x1000 and two-byte units of four digits, 0x1014 is row 1, unit 4 / 2 = 2: the cell
// starts 2 * 6 characters after the address column, less the horizontal position, and lies two
// line heights down because of the title row.
QRect CDumpView::UnitRect(std::uint32_t address) const {
    const std::uint32_t top = model_->top();
    // Must come before the subtraction, which is unsigned: an address below the top would wrap to
    // a huge row.
    if (address < top) return {};
    const std::uint32_t row = (address - top) / kDumpBytesPerLine;
    if (static_cast<int>(row) >= std::max(ClientLines() - 1, 0)) return {};
    const auto& layout = model_->layout();
    // The offset is counted from the top address, and the integer division gives every byte of a
    // unit the same cell.
    const int unit = static_cast<int>((address - top) % kDumpBytesPerLine) / layout.unitSize;
    const int x = (kDumpAddressChars + unit * (layout.digits + 2) - model_->horizontal()) * charWidth_;
    return QRect(x, static_cast<int>(row + 1) * lineHeight_, (layout.digits + 2) * charWidth_, lineHeight_);
}

void CDumpView::OnDraw(QPainter* painter) {
    painter->setFont(font_);
    const QColor text = palette().color(QPalette::Text);
    const QColor base = palette().color(QPalette::Base);
    painter->fillRect(viewport()->rect(), base);
    painter->setPen(text);
    const int width = viewport()->width();
    const int addressWidth = kDumpAddressChars * charWidth_;
    const auto& layout = model_->layout();
    const int unitWidth = (layout.digits + 2) * charWidth_;
    CDraw3D draw;

    // Title row: the unit cells scroll, the address cell stays.
    const QRect data(addressWidth, 0, std::max(width - addressWidth, 0), viewport()->height());
    // Follows the right edge of the last unit cell drawn, which is where the code title begins.
    // With an empty byte window no unit cell is drawn and it stays at the scrolled left edge.
    int right = addressWidth - model_->horizontal() * charWidth_;
    if (!model_->window().IsEmpty()) {
        painter->setClipRect(data);
        const unsigned alignment = model_->bigEndianTarget() ? 0 : 2;
        for (int unit = 0; unit < layout.unitsPerLine; ++unit) {
            const int left = addressWidth + (unit * (layout.digits + 2) - model_->horizontal()) * charWidth_;
            if (left > width) break;
            draw.Draw3DButton(painter, QRect(left, 0, unitWidth, lineHeight_),
                              QString::number(unit * layout.unitSize, 16).toUpper(), 0, alignment, viewport());
            right = left + unitWidth;
        }
        painter->setClipping(false);
    }
    // Scrolled far to the right, the units' edge can lie left of the data area; the code title
    // then starts at the address column's edge.
    const int codeLeft = std::max(right, addressWidth);
    painter->setClipRect(data);
    // When the units already fill the width, width - codeLeft is small or negative, so the text
    // column's width is the least the cell gets.
    draw.Draw3DButton(painter, QRect(codeLeft, 0, std::max(width - codeLeft, kDumpTextChars * charWidth_), lineHeight_),
                      QString::fromStdString(model_->codeTitle()), 0, 0, viewport());
    painter->setClipping(false);
    draw.Draw3DButton(painter, QRect(0, 0, addressWidth, lineHeight_), QStringLiteral("Address"), 0, 0, viewport());

    // Data lines.
    const int lines = std::max(ClientLines() - 1, 0);
    const int textLeft = addressWidth - model_->horizontal() * charWidth_;
    const std::int64_t highlighted = model_->highlighted();
    int row = 1;
    for (int n = 0; n < lines; ++n, ++row) {
        // Counted in 64 bits: with the top at 0xFFFFFFF0 the second row is 0x100000000, which lies
        // above any area end, where 32 bits would wrap to address 0.
        const std::uint64_t address = std::uint64_t{model_->top()} + std::uint64_t(n) * kDumpBytesPerLine;
        const QRect addressCell(0, row * lineHeight_, addressWidth, lineHeight_);
        if (address > model_->areaEnd()) {
            draw.Draw3DButton(painter, addressCell, QString(), 0, 1, viewport());
            continue;
        }
        const auto line = static_cast<std::uint32_t>(address);
        draw.Draw3DButton(painter, addressCell, QString::fromStdString(model_->addressText(line)), 0, 1, viewport());
        // Lines grown while target work kept the window from reading.
        if (!model_->holds(line)) continue;
        // UnitRect subtracts the horizontal position, so cells scrolled to the left would paint
        // over the address cell without this clip.
        painter->setClipRect(QRect(addressWidth, row * lineHeight_, data.width(), lineHeight_));
        painter->setPen(text);
        // Unit by unit at its own column, so that the cells above and the
        // selection below line up whatever the font's spacing.
        for (int offset = 0; offset < kDumpBytesPerLine; offset += layout.unitSize) {
            const QRect cell = UnitRect(line + static_cast<std::uint32_t>(offset));
            painter->drawText(cell, Qt::AlignLeft | Qt::AlignVCenter,
                              QString::fromLatin1(model_->unitField(line + static_cast<std::uint32_t>(offset))));
        }
        const int textX = textLeft + layout.unitsPerLine * unitWidth;
        painter->drawText(QRect(textX, row * lineHeight_, (kDumpTextChars + 2) * charWidth_, lineHeight_), Qt::AlignLeft | Qt::AlignVCenter, QLatin1Char(' ') + LineTextShown(line));
        // The highlighted address is signed and 64 bits wide so that -1 can mean none while
        // 0xFFFFFFFF stays a usable address.
        if (highlighted >= 0 && highlighted >= static_cast<std::int64_t>(line) &&
            highlighted <= static_cast<std::int64_t>(line) + kDumpBytesPerLine - 1) {
            // Rounds down to the unit's first byte, which needs a unit size that is a power of
            // two: 0x1003 with two-byte units gives 0x1002.
            const auto unitAddress = static_cast<std::uint32_t>(highlighted) & ~static_cast<std::uint32_t>(layout.unitSize - 1);
            const QRect cell = UnitRect(unitAddress);
            // The fill covers the digits drawn above, so the unit's field is drawn a second time
            // on top of it.
            painter->fillRect(cell, highlightColour());
            painter->drawText(cell, Qt::AlignLeft | Qt::AlignVCenter, QString::fromLatin1(model_->unitField(unitAddress)));
        }
        // The selection, inverted unit by unit.
        painter->setCompositionMode(QPainter::RasterOp_NotDestination);
        for (int offset = 0; offset < kDumpBytesPerLine; offset += layout.unitSize) {
            const std::uint32_t unitAddress = line + static_cast<std::uint32_t>(offset);
            // This raster operation inverts what is already there and ignores the brush, so the
            // black has no effect. Coming after the highlight, it inverts a highlighted unit too.
            if (model_->selected(unitAddress)) painter->fillRect(UnitRect(unitAddress), Qt::black);
        }
        // Without going back to normal drawing, the next row's cells and text would be inverted as
        // well.
        painter->setCompositionMode(QPainter::CompositionMode_SourceOver);
        painter->setClipping(false);
    }
    // The loop leaves row one past the last data row, so this blank cell carries the address
    // column on below it: with nine data lines it is drawn at row 10.
    draw.Draw3DButton(painter, QRect(0, row * lineHeight_, addressWidth, lineHeight_), QString(), 0, 1, viewport());
    UpdateCaption();
    DrawDragStartRect(painter);
}
