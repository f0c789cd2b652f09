/*
 * Turns the stored form of panel texts, fonts and colours into Qt's and applies it to the
 * controls. Text items pass through makeTextControl when created and applyText again after an
 * edit, so both give the same look. An LED paints itself from the fill and painted state its view
 * sets.
 */
#include "addins/guiio/view/panel_text_control.h"

#include "host/frame/views/font_description.h"

#include <QPainter>

#include <algorithm>
#include <cstring>

namespace qel::guiio {

// The lowest byte is red: 0x102030 gives red 0x30, green 0x20 and blue 0x10. The top byte is
// ignored.
QColor colourOf(std::uint32_t value) { return QColor(int(value & 0xFF), int((value >> 8) & 0xFF), int((value >> 16) & 0xFF)); }

// The inverse of colourOf; alpha is lost and the top byte is 0.
std::uint32_t valueOf(const QColor& colour) {
    return std::uint32_t(colour.red()) | (std::uint32_t(colour.green()) << 8) | (std::uint32_t(colour.blue()) << 16);
}

QString shown(const std::string& bytes) { return QString::fromUtf8(bytes.data(), qsizetype(bytes.size())); }

namespace {

FontDescription description(const PanelFont& f) {
    FontDescription d;
    d.height = f.height;
    d.width = f.width;
    d.escapement = f.escapement;
    d.orientation = f.orientation;
    d.weight = f.weight;
    d.italic = f.italic;
    d.underline = f.underline;
    d.strikeOut = f.strikeOut;
    d.charSet = f.charSet;
    d.outPrecision = f.outPrecision;
    d.clipPrecision = f.clipPrecision;
    d.quality = f.quality;
    d.pitchAndFamily = f.pitchAndFamily;
    // A longer face name is cut so that the array's last byte is left for the terminator.
    const std::size_t n = std::min(f.face.size(), sizeof d.faceName - 1);
    std::memcpy(d.faceName, f.face.data(), n);
    return d;
}

}  // namespace

void applyText(QLabel* label, const GuiPanelText& text) {
    label->setText(shown(text.text));
    label->setFont(host::fontFromDescription(description(text.font)));
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colourOf(text.textColour));
    palette.setColor(QPalette::Window, colourOf(text.backColour));
    label->setPalette(palette);
    // In a scroll area's viewport a child would take the viewport's role.
    label->setBackgroundRole(QPalette::Window);
    label->setForegroundRole(QPalette::WindowText);
    // Without this the label would not fill itself with the Window colour set above.
    label->setAutoFillBackground(true);
}

QLabel* makeTextControl(const GuiPanelText& text, QWidget* parent) {
    auto* label = new QLabel(parent);  // owned by the panel's viewport
    label->setAlignment(Qt::AlignCenter);
    applyText(label, text);
    return label;
}

void LedControl::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setPen(Qt::black);
    if (painted_)
        painter.setBrush(colourOf(fill_));
    else
        painter.setBrush(Qt::NoBrush);
    // A one-pixel outline reaches one pixel past the rectangle's size, so it is shrunk by one: a
    // 20 by 10 control draws 19 by 9 and keeps its right and bottom edges visible.
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

}  // namespace qel::guiio
