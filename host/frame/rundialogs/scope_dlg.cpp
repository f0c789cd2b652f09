/*
 * Shows the program's objects in a list and makes the chosen one current. The constructor fills
 * the list through ObjectScope, keeping each stored name beside the text shown, sizes the list to
 * its longest name and selects the current object. accept() passes the stored name back and closes
 * the dialog only when the core takes it.
 */
#include "host/frame/rundialogs/scope_dlg.h"

#include "host/frame/app/core_functions.h"
#include "host/frame/rundialogs/object_scope.h"
#include "host/frame/views/fixed_font.h"

#include <QDialogButtonBox>
#include <QFontMetrics>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>

namespace {
// The symbol layer's own name of an entry, which it is given back.
constexpr int kStoredNameRole = Qt::UserRole;
// Wider objects scroll rather than widen the dialog past the screen.
constexpr qsizetype kWidestShown = 80;
}  // namespace

CScopeDlg::CScopeDlg(QWidget* parent) : QDialog(parent), errors_(qel::host::standardDialogErrors()) {
    setWindowTitle(QStringLiteral("Scope"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Object:"), this));
    list_ = new QListWidget(this);
    // Names of one length line up.
    list_->setFont(qel::host::fixedPitchFont());
    list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    layout->addWidget(list_);

    // Empty errors are enough here, since objects() and current() report none; accept() builds its
    // own scope with errors_.
    const qel::host::ObjectScope scope(qel::host::coreFunctions(), {});
    const auto objects = scope.objects();
    qsizetype longest = 0;
    for (const auto& object : objects) {
        auto* item = new QListWidgetItem(QString::fromLocal8Bit(object.shown.c_str()), list_);
        // Kept as raw bytes, so the name goes back to the symbol layer unchanged by any text
        // conversion.
        item->setData(kStoredNameRole, QByteArray::fromStdString(object.stored));
        longest = std::max(longest, item->text().size());
    }
    const int charWidth = QFontMetrics(list_->font()).horizontalAdvance(QLatin1Char('0'));
    // One character of slack is added before the cap: a longest name of 30 gives 31 character
    // widths, one of 100 gives 80. In a fixed-pitch font the width of '0' serves for the other
    // characters too.
    const int extent = static_cast<int>(std::min(longest + 1, kWidestShown)) * charWidth;
    // The frame and the vertical scroll bar take their room from the widget's width, so they are
    // added to that of the text.
    list_->setMinimumWidth(extent + 2 * list_->frameWidth() + list_->verticalScrollBar()->sizeHint().width());
    if (const auto current = scope.current(objects)) list_->setCurrentRow(static_cast<int>(*current));

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    ok_ = buttons->button(QDialogButtonBox::Ok);
    connect(buttons, &QDialogButtonBox::accepted, this, &CScopeDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CScopeDlg::reject);
    connect(list_, &QListWidget::itemDoubleClicked, this, &CScopeDlg::accept);
    layout->addWidget(buttons);
    list_->setFocus();
}

void CScopeDlg::accept() {
    QListWidgetItem* item = list_->currentItem();
    // A list can have a current item that is not selected; that does not count as a choice.
    if (!item || !item->isSelected()) return;
    const std::string stored = item->data(kStoredNameRole).toByteArray().toStdString();
    if (!qel::host::ObjectScope(qel::host::coreFunctions(), errors_).choose(stored)) {
        list_->setFocus();
        return;
    }
    QDialog::accept();
}
