#include "host/frame/views/title_width.h"

#include <QApplication>
#include <QFontMetrics>
#include <QMdiSubWindow>
#include <QStyle>
#include <QStyleOptionTitleBar>

namespace qel::host {

namespace {
// The styles shorten a title that comes within this many pixels of its
// label's width.
constexpr int kLabelMargin = 16;
}  // namespace

int titleFitWidth(const QMdiSubWindow& frame) {
    const QString title = frame.windowTitle();
    QStyleOptionTitleBar option;
    option.initFrom(&frame);
    option.text = title;
    option.subControls = QStyle::SC_All;
    option.titleBarFlags = frame.windowFlags();
    option.titleBarState = frame.windowState();
    QStyle* style = frame.style();
    // The buttons' share of a bar wide enough for everything.
    QFont font = QApplication::font("QMdiSubWindowTitleBar");
    font.setBold(true);  // some styles draw the title bold
    const int text = QFontMetrics(font).horizontalAdvance(title) + kLabelMargin;
    const int probe = 4 * text + 400;
    option.rect = QRect(0, 0, probe, style->pixelMetric(QStyle::PM_TitleBarHeight, &option, &frame));
    const QRect label = style->subControlRect(QStyle::CC_TitleBar, &option, QStyle::SC_TitleBarLabel, &frame);
    const int border = style->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth, nullptr, &frame);
    return probe - label.width() + text + 2 * border;
}

}  // namespace qel::host
