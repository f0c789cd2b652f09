// The static controls of text items, labels and LEDs.
#pragma once

#include "addins/guiio/model/panel_items.h"

#include <QColor>
#include <QLabel>

namespace qel::guiio {

// 0x00BBGGRR as a colour.
QColor colourOf(std::uint32_t value);
std::uint32_t valueOf(const QColor& colour);
// Panel texts are kept as bytes; they show as UTF-8.
QString shown(const std::string& bytes);

// A text item: centred, in its font and colours.
QLabel* makeTextControl(const GuiPanelText& text, QWidget* parent);
void applyText(QLabel* label, const GuiPanelText& text);

// An LED: a framed control painted in one colour.
class LedControl : public QWidget {
public:
    explicit LedControl(QWidget* parent) : QWidget(parent) {}
    void setFill(std::uint32_t colour) {
        if (colour == fill_) return;
        fill_ = colour;
        update();
    }
    std::uint32_t fill() const { return fill_; }
    // Until an indicator is set it shows only its frame.
    void setPainted(bool painted) {
        painted_ = painted;
        update();
    }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::uint32_t fill_ = 0xFFFFFF;
    bool painted_ = false;
};

}  // namespace qel::guiio
