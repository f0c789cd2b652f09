/*
 * Shows the register model as a flat three-column list whose cells are painted by a delegate. The
 * items carry only texts; the register behind a line is found by position, as line i belongs to
 * entry i of the model's Rows(). After a change to the set of rows, Rebuild must run so that both
 * counts match again; when only values or radices change, RewriteTexts is enough. Colours are
 * fetched from the model at paint time and are not stored in the items.
 */
#include "host/datawin/register/reg_list_ctrl.h"

#include "host/frame/controls/colour_ref.h"

#include <QHeaderView>
#include <QPainter>
#include <QStyledItemDelegate>

namespace {

// A text shortened one character at a time until it fits with "...".
QString cut(const QString& text, const QFontMetrics& metrics, int room) {
    if (metrics.horizontalAdvance(text) <= room) return text;
    // The dots are measured together with the text. When not even one character fits beside them,
    // the loop ends on an empty text and the bare dots are returned, even if they are wider than
    // the room.
    QString shorter = text;
    while (!shorter.isEmpty() && metrics.horizontalAdvance(shorter + QStringLiteral("...")) > room) shorter.chop(1);
    return shorter + QStringLiteral("...");
}

class RowDelegate final : public QStyledItemDelegate {
public:
    RowDelegate(CRegListCtrl& list) : QStyledItemDelegate(&list), list_(list) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        const qel::host::CRegData* reg = list_.RowRegister(index.row());
        // Between a change of the model's rows and the next Rebuild an item can lack a register;
        // its cells then stay unpainted.
        if (!reg) return;
        const bool selected = (option.state & QStyle::State_Selected) != 0;
        const QColor background =
            selected ? option.palette.color(QPalette::Highlight) : qel::host::colourFromRef(list_.Model().Background(*reg));
        painter->fillRect(option.rect, background);
        QColor text = selected ? option.palette.color(QPalette::HighlightedText) : QColor(Qt::black);
        // The selection's text colour wins over the value colour, which could be unreadable on the
        // highlight.
        if (index.column() == 1 && !selected) text = qel::host::colourFromRef(list_.Model().ValueColour(*reg));
        painter->setPen(text);
        const int inset = index.column() == 0 ? 2 : 6;
        const QRect room = option.rect.adjusted(inset, 0, -inset, 0);
        const int align = index.column() == 2 ? Qt::AlignHCenter : Qt::AlignLeft;
        const QString shown = cut(index.data().toString(), option.fontMetrics, room.width());
        painter->drawText(room, align | Qt::AlignVCenter | Qt::TextSingleLine, shown);
    }

private:
    CRegListCtrl& list_;
};

}  // namespace

CRegListCtrl::CRegListCtrl(qel::host::RegisterListModel& model, QWidget* parent) : QTreeWidget(parent), model_(model) {
    setColumnCount(3);
    setHeaderLabels({QStringLiteral("Name"), QStringLiteral("Value"), QStringLiteral("Radix")});
    header()->setSectionsClickable(false);
    header()->setStretchLastSection(false);
    header()->setDefaultAlignment(Qt::AlignLeft);
    headerItem()->setTextAlignment(2, Qt::AlignHCenter);
    for (int column = 0; column < 3; ++column) setColumnWidth(column, 100);
    setRootIsDecorated(false);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setUniformRowHeights(true);
    // A view does not own its delegate; this one is deleted as a child of the list, the parent
    // given in its constructor.
    setItemDelegate(new RowDelegate(*this));
    QPalette white = palette();
    white.setColor(QPalette::Base, Qt::white);
    setPalette(white);
}

void CRegListCtrl::Rebuild() {
    clear();
    for (std::size_t i = 0; i < model_.Rows().size(); ++i) addTopLevelItem(new QTreeWidgetItem);
    RewriteTexts();
}

void CRegListCtrl::RewriteTexts() {
    const auto& rows = model_.Rows();
    // Bounded by both counts, so a call made before Rebuild neither reads past the model's rows
    // nor touches an absent item.
    for (int i = 0; i < topLevelItemCount() && i < static_cast<int>(rows.size()); ++i) {
        QTreeWidgetItem* item = topLevelItem(i);
        const qel::host::CRegData& reg = *rows[static_cast<std::size_t>(i)];
        item->setText(0, QString::fromStdString(reg.Name()));
        item->setText(1, QString::fromStdString(reg.GetValueText()));
        item->setText(2, QString::fromStdString(qel::host::RegisterListModel::RadixText(reg)));
    }
    // A changed colour alone alters no item, so the repaint has to be asked for explicitly.
    viewport()->update();
}

// Gives null for a row outside the model, including the -1 that SelectedRow returns without a
// selection.
qel::host::CRegData* CRegListCtrl::RowRegister(int row) const {
    const auto& rows = model_.Rows();
    return row >= 0 && row < static_cast<int>(rows.size()) ? rows[static_cast<std::size_t>(row)] : nullptr;
}

int CRegListCtrl::SelectedRow() const {
    const QList<QTreeWidgetItem*> chosen = selectedItems();
    return chosen.isEmpty() ? -1 : indexOfTopLevelItem(chosen.front());
}

void CRegListCtrl::ShowRadixColumn(bool shown, int width) {
    setColumnHidden(2, !shown);
    if (shown) setColumnWidth(2, width);
    viewport()->update();
}
