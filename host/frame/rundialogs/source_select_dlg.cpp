/*
 * Lets the user take all source files or one, picked in a tree or typed in a combo box. The
 * caller's unit_, name_ and allFiles_ are put into the controls on the first show, and the same
 * fields carry the result back. From then on the tree and the box follow each other: a change in
 * one updates the fields and moves the other with its signals blocked. Whether OK is enabled
 * records if the present choice can be accepted.
 */
#include "host/frame/rundialogs/source_select_dlg.h"

#include "host/frame/controls/vq_combo_box.h"
#include "host/frame/controls/vq_source_tree_ctl.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QStyle>
#include <QVBoxLayout>

CSourceSelectDlg::CSourceSelectDlg(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Select Source File"));
    auto* layout = new QVBoxLayout(this);
    allButton_ = new QRadioButton(QStringLiteral("Select all files"), this);
    oneButton_ = new QRadioButton(QStringLiteral("Input a source file name:"), this);
    sourceBox_ = new CVqComboBox(CVqComboBox::kCreated, this);
    sourceLabel_ = new QLabel(QStringLiteral("Select a source file:"), this);
    tree_ = new CVqSourceTreeCtl(this);
    tree_->setMinimumSize(320, 220);
    layout->addWidget(allButton_);
    layout->addWidget(oneButton_);
    layout->addWidget(sourceBox_);
    layout->addWidget(sourceLabel_);
    layout->addWidget(tree_, 1);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    ok_ = buttons->button(QDialogButtonBox::Ok);
    connect(buttons, &QDialogButtonBox::accepted, this, &CSourceSelectDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CSourceSelectDlg::reject);
    layout->addWidget(buttons);
    // clicked is not emitted by setChecked(), so showEvent() can set the buttons without running
    // these handlers.
    connect(allButton_, &QRadioButton::clicked, this, [this] {
        allFiles_ = 1;
        applyChoice();
    });
    connect(oneButton_, &QRadioButton::clicked, this, [this] {
        allFiles_ = 0;
        applyChoice();
    });
    connect(tree_, &QTreeWidget::currentItemChanged, this, [this] { onTreeSelection(); });
    connect(tree_, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item) { onDoubleClick(item); });
    connect(sourceBox_, &QComboBox::currentTextChanged, this, &CSourceSelectDlg::onTyped);
}

void CSourceSelectDlg::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // The controls are filled on the first show only; showing the dialog again keeps what the user
    // has picked.
    if (opened_) return;
    opened_ = true;
    // Our own pictures for a compile unit and a source file.
    const QIcon unitIcon = style()->standardIcon(QStyle::SP_DirIcon);
    const QIcon fileIcon = style()->standardIcon(QStyle::SP_FileIcon);
    // Filling the controls can change their current entry. Unblocked, the handlers could then
    // overwrite unit_ and name_ before they are looked up below.
    const QSignalBlocker quietTree(tree_);
    const QSignalBlocker quietBox(sourceBox_);
    sourceBox_->MakeList(CVqComboBox::kSources, 0);
    tree_->MakeTree();
    // Top-level items are compile units and their children are source files.
    for (int i = 0; i < tree_->topLevelItemCount(); ++i) {
        QTreeWidgetItem* unit = tree_->topLevelItem(i);
        unit->setIcon(0, unitIcon);
        for (int j = 0; j < unit->childCount(); ++j) unit->child(j)->setIcon(0, fileIcon);
    }
    if (QTreeWidgetItem* source = tree_->FindChildItem(tree_->FindItemByData(unit_), name_))
        tree_->setCurrentItem(source);
    sourceBox_->setEditText(name_);
    allButton_->setChecked(allFiles_ != 0);
    oneButton_->setChecked(allFiles_ == 0);
    sourceBox_->setFocus();
    // Comes last because it reads the tree's current item to decide whether OK is enabled.
    applyChoice();
}

// With all files chosen OK is always available; otherwise the tree's current item decides.
void CSourceSelectDlg::applyChoice() {
    const bool one = allFiles_ == 0;
    sourceBox_->setEnabled(one);
    sourceLabel_->setEnabled(one);
    tree_->setEnabled(one);
    if (one) {
        onTreeSelection();
    } else {
        ok_->setEnabled(true);
    }
}

void CSourceSelectDlg::onTreeSelection() {
    if (allFiles_ != 0) return;
    QTreeWidgetItem* item = tree_->currentItem();
    // A compile unit has no parent and is no file to choose. OK goes off, while unit_ and name_
    // keep their last values.
    if (!item || !item->parent()) {
        ok_->setEnabled(false);
        return;
    }
    unit_ = item->parent()->data(0, CVqSourceTreeCtl::kItemDataRole).toUInt();
    name_ = item->text(0);
    ok_->setEnabled(true);
    // Unblocked, the new index would run onTyped(), which knows a file by name alone and could
    // move the tree to a same-named file of another unit.
    const QSignalBlocker quiet(sourceBox_);
    int found = sourceBox_->findText(name_, Qt::MatchFixedString);
    // A name the box lacks gets one rebuild of its list; if it is still missing, the box is left
    // without a matching index.
    if (found < 0) {
        sourceBox_->MakeList(CVqComboBox::kSources, 0);
        found = sourceBox_->findText(name_, Qt::MatchFixedString);
    }
    if (found >= 0) sourceBox_->setCurrentIndex(found);
}

void CSourceSelectDlg::onTyped(const QString& text) {
    if (allFiles_ != 0) return;
    ok_->setEnabled(true);
    // The whole text must match, though not its case, so a half-typed name keeps OK off.
    const int found = sourceBox_->findText(text, Qt::MatchFixedString);
    if (found < 0) {
        ok_->setEnabled(false);
        return;
    }
    const std::uint32_t unit = sourceBox_->itemData(found).toUInt();
    QTreeWidgetItem* top = tree_->FindItemByData(unit);
    QTreeWidgetItem* child = tree_->FindChildItem(top, sourceBox_->itemText(found));
    // Otherwise moving the tree would run onTreeSelection(), which writes into the box the user is
    // typing in.
    const QSignalBlocker quiet(tree_);
    if (child) {
        tree_->setCurrentItem(child);
        unit_ = unit;
        name_ = child->text(0);
    } else if (tree_->topLevelItemCount() > 0) {
        tree_->setCurrentItem(tree_->topLevelItem(0));
    }
}

void CSourceSelectDlg::onDoubleClick(QTreeWidgetItem* item) {
    if (item && item->parent()) {
        accept();
    } else {
        ok_->setEnabled(false);
    }
}

void CSourceSelectDlg::accept() {
    // A double click on a file calls this directly, without the button, so the button's state has
    // to be tested here too.
    if (!ok_->isEnabled()) return;
    QDialog::accept();
}
