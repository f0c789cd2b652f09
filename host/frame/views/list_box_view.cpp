#include "host/frame/views/list_box_view.h"

#include <QEvent>
#include <QListWidget>
#include <QStyledItemDelegate>

namespace {
// The errors a list box answers with.
constexpr int kListError = -1;

// A row as high as the font's ascent and descent cuts off what small
// monospace faces draw below their descent, the underscore first; the row
// under it then paints over it, and in the selected row it vanishes.
class WholeGlyphRows : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        size.rheight() += kUnderDescent;
        return size;
    }

private:
    static constexpr int kUnderDescent = 2;
};
}  // namespace

CListBoxView::CListBoxView(QWidget* parent) : CCoreView(parent) {
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list_ = new QListWidget(viewport());  // owned by the viewport
    list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    list_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    list_->setGeometry(viewport()->rect());
    list_->viewport()->installEventFilter(this);
    list_->setItemDelegate(new WholeGlyphRows(list_));  // owned by the list
}

CListBoxView::~CListBoxView() = default;

void CListBoxView::OnDblClkItem(int) {}

int CListBoxView::GetCount() const { return int(list_->count()); }

std::uint32_t CListBoxView::GetItemData(int index) const {
    const QListWidgetItem* item = list_->item(index);
    return item ? item->data(Qt::UserRole).toUInt() : std::uint32_t(kListError);
}

int CListBoxView::SetItemData(int index, std::uint32_t data) {
    QListWidgetItem* item = list_->item(index);
    if (!item) return kListError;
    item->setData(Qt::UserRole, data);
    return 0;
}

int CListBoxView::GetCurSel() const {
    const QList<QListWidgetItem*> selected = list_->selectedItems();
    return selected.isEmpty() ? kListError : list_->row(selected.front());
}

int CListBoxView::SetCurSel(int index) {
    if (index < 0 || index >= list_->count()) {
        list_->clearSelection();
        list_->setCurrentRow(-1);
        return kListError;
    }
    list_->setCurrentRow(index);
    return index;
}

int CListBoxView::AddString(const char* text) {
    if (!text) return kListError;
    list_->addItem(QString::fromLocal8Bit(text));
    return int(list_->count()) - 1;
}

void CListBoxView::ResetContent() { list_->clear(); }

void CListBoxView::SetFont(const QFont& font, bool redraw) {
    list_->setFont(font);
    if (redraw) list_->update();
}

void CListBoxView::resizeEvent(QResizeEvent* event) {
    CCoreView::resizeEvent(event);
    list_->setGeometry(viewport()->rect());
}

bool CListBoxView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == list_->viewport() && event->type() == QEvent::MouseButtonDblClick) {
        // Qt selects the line under the press first, as the list box did.
        QMetaObject::invokeMethod(this, [this] { OnDblClkItem(GetCurSel()); }, Qt::QueuedConnection);
    }
    return CCoreView::eventFilter(watched, event);
}
