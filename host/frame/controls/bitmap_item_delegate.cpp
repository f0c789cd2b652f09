/*
 * Cuts a vertical strip into equal slices and draws the one for a row over its cell, scaled to
 * fit.
 */
#include "host/frame/controls/bitmap_item_delegate.h"

#include <QAbstractItemModel>
#include <QPainter>

namespace qel::host {

BitmapItemDelegate::BitmapItemDelegate(QPixmap strip, int imageCount, QObject* parent)
    : QStyledItemDelegate(parent), strip_(std::move(strip)), imageCount_(imageCount) {}

QSize BitmapItemDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const {
    // The count is tested here because it is the divisor below.
    if (strip_.isNull() || imageCount_ <= 0) return {};
    return QSize(strip_.width(), strip_.height() / imageCount_);
}

void BitmapItemDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                               const QModelIndex& index) const {
    const int entries = index.model() ? index.model()->rowCount(index.parent()) : 0;
    if (strip_.isNull() || entries <= 0) return;
    // The slice height comes from the model's row count: a strip 80 pixels high with 5 rows gives
    // 16, so row 2 starts at y 32.
    const int height = strip_.height() / entries;
    painter->drawPixmap(option.rect, strip_, QRect(0, index.row() * height, strip_.width(), height));
    if (!(option.state & QStyle::State_Selected)) return;
    // Inverting twice leaves the inside as it was: only a 2-pixel frame stays.
    painter->save();
    // This mode inverts the pixels already there, so the black of the fills has no effect.
    painter->setCompositionMode(QPainter::RasterOp_NotDestination);
    painter->fillRect(option.rect, Qt::black);
    painter->fillRect(option.rect.adjusted(2, 2, -2, -2), Qt::black);
    painter->restore();
}

}  // namespace qel::host
