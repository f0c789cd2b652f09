// Draws a combo box's entries as pictures: entry i shows image i of a
// vertical strip of equally high images, and a selected entry gets an
// inverted frame two pixels wide.
#pragma once

#include <QPixmap>
#include <QStyledItemDelegate>

namespace qel::host {

class BitmapItemDelegate : public QStyledItemDelegate {
public:
    BitmapItemDelegate(QPixmap strip, int imageCount, QObject* parent = nullptr);

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;

private:
    QPixmap strip_;
    int imageCount_;
};

}  // namespace qel::host
