/*
 * Takes a bit watch point from the person, either as a bit symbol or as an address with a bit
 * number and a size. The constructor lays out the fields, the first show fills them from the
 * preset members, and OK copies the texts back and passes them to BitAddWatchCheck. Focus events
 * keep the two forms apart by emptying the texts of the form being left. The string members carry
 * data both ways, so a caller presets them before DoModal and reads them after OK.
 */
#include "host/datawin/dialogs/bit_add_watch_dlg.h"

#include "host/datawin/dialogs/watch_dialog_checks.h"
#include "host/frame/controls/vq_combo_box.h"
#include "host/frame/app/core_functions.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

using qel::host::coreFunctions;

CBitAddWatchDlg::CBitAddWatchDlg(QWidget* parent) : QDialog(parent), errors_(qel::host::standardDialogErrors()) {
    setWindowTitle(QStringLiteral("BitAdd"));
    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    symbol_ = new CVqComboBox(CVqComboBox::kAttached, this);
    symbol_->setObjectName(QStringLiteral("1245"));
    symbol_->setMinimumContentsLength(24);
    symbolLabel_ = new QLabel(QStringLiteral("BitSymbol:"), this);
    address_ = new CVqComboBox(CVqComboBox::kAttached, this);
    address_->setObjectName(QStringLiteral("1242"));
    bit_ = new QLineEdit(this);
    bit_->setObjectName(QStringLiteral("1012"));
    size_ = new QComboBox(this);
    size_->setObjectName(QStringLiteral("1281"));
    grid->addWidget(symbolLabel_, 0, 0);
    grid->addWidget(symbol_, 0, 1, 1, 3);
    grid->addWidget(new QLabel(QStringLiteral("Address:"), this), 1, 0);
    grid->addWidget(address_, 1, 1, 1, 3);
    grid->addWidget(new QLabel(QStringLiteral("Bit:"), this), 2, 0);
    grid->addWidget(bit_, 2, 1);
    grid->addWidget(new QLabel(QStringLiteral("Size:"), this), 2, 2);
    grid->addWidget(size_, 2, 3);
    layout->addLayout(grid);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &CBitAddWatchDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CBitAddWatchDlg::reject);
    layout->addWidget(buttons);
    for (QWidget* field : {static_cast<QWidget*>(symbol_), static_cast<QWidget*>(address_),
                           static_cast<QWidget*>(bit_), static_cast<QWidget*>(size_)})
        field->installEventFilter(this);
    // The box and its inner line edit are both watched, so a focus event delivered to either
    // counts as entering the field. The line edits must already exist here.
    symbol_->lineEdit()->installEventFilter(this);
    address_->lineEdit()->installEventFilter(this);
}

void CBitAddWatchDlg::OnInitDialog() {
    // A result other than 1 leaves the box empty and without a selection; the text can still be
    // typed.
    if (symbol_->MakeList(CVqComboBox::kBitSymbols, 0) != 1) {
        symbol_->clear();
        symbol_->setCurrentIndex(-1);
    }
    if (address_->MakeList(CVqComboBox::kLabels, 0) != 1) {
        address_->clear();
        address_->setCurrentIndex(-1);
    }
    // When the check offers no symbols, the symbol form is greyed out and the address form
    // remains.
    if (!qel::host::BitAddWatchCheck(coreFunctions(), errors_).symbolsOffered()) {
        symbol_->setEnabled(false);
        symbolLabel_->setEnabled(false);
    }
    const qel::host::WatchTarget target(coreFunctions());
    // The size code travels as item data, and accept() reads it back from there.
    for (const auto& choice : qel::host::watchSizeChoices(target))
        size_->addItem(QString::fromLatin1(choice.name.data(), int(choice.name.size())),
                       static_cast<int>(choice.code));
    size_->setCurrentIndex(0);
    // The preset texts go in last, because clearing a box or adding items can change its edit
    // text.
    symbol_->setEditText(m_strBitSymbol);
    address_->setEditText(m_strAddress);
    bit_->setText(m_strBit);
}

void CBitAddWatchDlg::showEvent(QShowEvent* event) {
    // A dialog can be shown more than once; without the flag a second show would add the sizes
    // again and overwrite what was typed.
    if (!initialised_) {
        initialised_ = true;
        OnInitDialog();
    }
    QDialog::showEvent(event);
}

bool CBitAddWatchDlg::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusIn) {
        if (watched == symbol_ || watched == symbol_->lineEdit())
            OnSetfocusComboBitsymbol();
        else if (watched == address_ || watched == address_->lineEdit())
            OnSetfocusComboAddress();
        else if (watched == bit_)
            OnSetfocusBit();
        else if (watched == size_)
            OnSetfocusComboSize();
    }
    // The filter just observes focus: the event goes on to the base class, so the field still
    // receives it.
    return QDialog::eventFilter(watched, event);
}

// The size keeps its selection, since it is a choice from a list and not a typed text.
void CBitAddWatchDlg::OnSetfocusComboBitsymbol() {
    bit_->clear();
    address_->setEditText({});
}

void CBitAddWatchDlg::OnSetfocusComboAddress() { symbol_->setEditText({}); }
void CBitAddWatchDlg::OnSetfocusBit() { symbol_->setEditText({}); }
void CBitAddWatchDlg::OnSetfocusComboSize() { symbol_->setEditText({}); }

// The texts are stored before the check, so a refused OK still changes the string members, while
// m_nForm and m_nSizeCode change after success alone. A refusal returns early and leaves the
// dialog open.
void CBitAddWatchDlg::accept() {
    m_strBitSymbol = symbol_->currentText();
    m_strBit = bit_->text();
    m_strAddress = address_->currentText();
    const auto size = static_cast<qel::host::WatchSizeCode>(size_->currentData().toInt());
    const auto answer = qel::host::BitAddWatchCheck(coreFunctions(), errors_)
                            .accept(m_strBitSymbol.toStdString(), m_strBit.toStdString(),
                                    m_strAddress.toStdString(), size);
    if (!answer) return;
    m_nForm = answer->form;
    m_nSizeCode = static_cast<std::int32_t>(answer->size);
    // In the symbol form the check's spelling of the symbol replaces the typed one.
    if (answer->form == qel::host::kBitBySymbol) m_strBitSymbol = QString::fromStdString(answer->symbol);
    QDialog::accept();
}
