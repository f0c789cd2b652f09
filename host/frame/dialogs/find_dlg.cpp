/*
 * Keeps the search settings twice, in members and in controls: takeControls copies from the
 * controls, showMembers copies back. Find Next takes the controls, queues an event for the owner
 * and adds the text to the history. The Close button, Escape and Close() all end in closeDialog,
 * which does its work once per dialog. build has to run before initMember, which already writes to
 * the controls.
 */
#include "host/frame/dialogs/find_dlg.h"

#include "host/frame/app/vqb_core_app.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {
constexpr int kHistorySize = 16;
}  // namespace

CFindDlg::CFindDlg(QWidget* parent) : QDialog(parent) {
    build();
    initMember();
}

// The dialog gets no Qt parent, so the owner's destruction does not delete it; owner_ is a
// QPointer and merely becomes null then.
CFindDlg::CFindDlg(FindOwner owner) : QDialog(nullptr), owner_(owner.view) {
    build();
    initMember();
}

CFindDlg::~CFindDlg() = default;

void CFindDlg::initMember() {
    findText_.clear();
    searchDown_ = 1;
    matchCase_ = 1;
    wildCard_ = 0;
    history_.Init(QString::fromStdString(vqbApp().ProfilePath().string()), "History", "Find%d",
                  kHistorySize);
    history_.ReadList();
    // Refilling the combo box changes its edit text as well, so showMembers has to follow to put
    // findText_ back. onFindNext keeps the same order.
    fillHistory();
    showMembers();
}

void CFindDlg::build() {
    setWindowTitle(QStringLiteral("Find"));
    auto* layout = new QHBoxLayout(this);
    auto* condition = new QGroupBox(QStringLiteral("Find Condition"), this);
    auto* grid = new QGridLayout(condition);
    findCombo_ = new QComboBox(condition);
    findCombo_->setEditable(true);
    findCombo_->setInsertPolicy(QComboBox::NoInsert);
    grid->addWidget(new QLabel(QStringLiteral("Find What:"), condition), 0, 0);
    grid->addWidget(findCombo_, 0, 1, 1, 3);
    matchCaseBox_ = new QCheckBox(QStringLiteral("Match &Case"), condition);
    wildCardBox_ = new QCheckBox(QStringLiteral("Wild Card"), condition);
    grid->addWidget(matchCaseBox_, 1, 0, 1, 2);
    grid->addWidget(wildCardBox_, 2, 0, 1, 2);
    upButton_ = new QRadioButton(QStringLiteral("&Up"), condition);
    downButton_ = new QRadioButton(QStringLiteral("&Down"), condition);
    grid->addWidget(new QLabel(QStringLiteral("Direction:"), condition), 1, 2);
    grid->addWidget(upButton_, 1, 3);
    grid->addWidget(downButton_, 2, 3);
    layout->addWidget(condition, 1);
    auto* buttons = new QVBoxLayout;
    findNextButton_ = new QPushButton(QStringLiteral("&Find Next"), this);
    findNextButton_->setDefault(true);
    closeButton_ = new QPushButton(QStringLiteral("Close"), this);
    buttons->addWidget(findNextButton_);
    buttons->addWidget(closeButton_);
    buttons->addStretch(1);
    layout->addLayout(buttons);

    connect(findNextButton_, &QPushButton::clicked, this, &CFindDlg::onFindNext);
    connect(closeButton_, &QPushButton::clicked, this, &CFindDlg::closeDialog);
    // Clicks change the members at once; the text is taken at the next
    // "&Find Next" or GetFindString.
    connect(matchCaseBox_, &QCheckBox::clicked, this, [this] { matchCase_ = !matchCase_; });
    // clicked comes from the user's action and not from setChecked, so showMembers can set the
    // boxes without flipping the members back.
    connect(wildCardBox_, &QCheckBox::clicked, this, [this] { wildCard_ = !wildCard_; });
    connect(upButton_, &QRadioButton::clicked, this, [this] { searchDown_ = 0; });
    connect(downButton_, &QRadioButton::clicked, this, [this] { searchDown_ = 1; });
}

// The attribute makes closeDialog delete the dialog, so one shown this way must have been created
// with new and must not be used after it closes.
int CFindDlg::Create() {
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(false);
    show();
    return 1;
}

void CFindDlg::takeControls() {
    findText_ = findCombo_->currentText();
    matchCase_ = matchCaseBox_->isChecked() ? 1 : 0;
    wildCard_ = wildCardBox_->isChecked() ? 1 : 0;
    searchDown_ = downButton_->isChecked() ? 1 : 0;
}

void CFindDlg::showMembers() {
    findCombo_->setEditText(findText_);
    matchCaseBox_->setChecked(matchCase_ != 0);
    wildCardBox_->setChecked(wildCard_ != 0);
    (searchDown_ ? downButton_ : upButton_)->setChecked(true);
}

void CFindDlg::fillHistory() {
    findCombo_->clear();
    findCombo_->addItems(history_.Strings());
}

QString CFindDlg::GetFindString() {
    takeControls();
    return findText_;
}

// Writing every member back loses no setting, because clicks have kept the switches and the
// direction current; only the typed text is replaced.
void CFindDlg::SetFindString(const QString& text) {
    findText_ = text;
    showMembers();
}

void CFindDlg::onFindNext() {
    takeControls();
    // Queued, so the owner handles it after this method has returned, with the members and the
    // history up to date. The event queue takes ownership of the event, hence the new.
    if (owner_) QCoreApplication::postEvent(owner_, new FindDialogEvent(FindDialogEvent::kFindNext));
    history_.Add(findText_);
    fillHistory();
    showMembers();
}

void CFindDlg::closeDialog() {
    if (closed_) return;
    // Set before the owner is told: sendEvent runs its handler at once, and a call to Close() from
    // there would otherwise come through here a second time.
    closed_ = true;
    if (owner_) {
        FindDialogEvent closed(FindDialogEvent::kClosed);
        QCoreApplication::sendEvent(owner_, &closed);
    }
    history_.WriteList();
    // hide() does not act on WA_DeleteOnClose as QWidget::close does, hence the explicit deletion
    // below. It is deferred so that the button click or key press being handled can finish on a
    // live object.
    hide();
    // A dialog made by Create goes away with its window.
    if (testAttribute(Qt::WA_DeleteOnClose)) deleteLater();
}

void CFindDlg::Close() {
    // Clearing the owner first is what suppresses the kClosed event. After an earlier close, the
    // call has no further effect.
    owner_ = nullptr;
    closeDialog();
}

// Escape closes as "Close" does.
void CFindDlg::reject() { closeDialog(); }

// Enter presses the default button; the dialog's OK never closes it.
void CFindDlg::accept() {}
