/*
 * Lets the user say what an indicator watches, one bit or two data values, with two variants that
 * add colours or names. A caller sets the public members, runs DoModal and reads them back after
 * OK. The first show copies the members into the widgets; OK hands the typed text to
 * checkIndicator and copies text and parsed values back only when the check accepts them. The
 * variants fill the extras_ box in their constructors and load it through showOwnSettings; the
 * names come back through takeOwnSettings.
 */
#include "addins/guiio/dialogs/indicator_dlg.h"

#include "addins/guiio/dialogs/swatch.h"
#include "addins/guiio/library/guiio_core.h"
#include "addins/guiio/library/panel_ports.h"
#include "addins/guiio/model/dialog_checks.h"
#include "host/frame/app/vqb_core_app.h"
#include "host/frame/controls/vq_combo_box.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

using namespace qel::guiio;

namespace {

QLineEdit* edit(QWidget* parent, const char* id) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(id));
    return e;
}

// The parent matters: Qt makes radio buttons under one parent exclude each other, so Bit and Data
// in one box and Positive and Negative in another switch independently.
QRadioButton* radio(const QString& text, QWidget* parent, const char* id) {
    auto* r = new QRadioButton(text, parent);
    r->setObjectName(QString::fromLatin1(id));
    return r;
}

}  // namespace

CIndicatorDlg::CIndicatorDlg(const QString& title, const QString& data1Label, const QString& data2Label,
                             QWidget* parent)
    : QDialog(parent) {
    setWindowTitle(title);
    auto* layout = new QVBoxLayout(this);
    auto* top = new QFormLayout;
    address_ = new CVqComboBox(CVqComboBox::kAttached, this);
    address_->setObjectName(QStringLiteral("2674"));
    address_->setEditable(true);
    address_->setMinimumContentsLength(20);
    top->addRow(QStringLiteral("Address:"), address_);
    layout->addLayout(top);

    auto* mode = new QGroupBox(QStringLiteral("Bit Or Data"), this);
    auto* modeRow = new QHBoxLayout(mode);
    bit_ = radio(QStringLiteral("Bit"), mode, "2636");
    data_ = radio(QStringLiteral("Data"), mode, "2638");
    modeRow->addWidget(bit_);
    modeRow->addWidget(data_);
    layout->addWidget(mode);
    // One switch emits toggled from both buttons; enableByMode reads the buttons' states instead
    // of the signal's value, so the repeated call is harmless.
    connect(bit_, &QRadioButton::toggled, this, [this] { enableByMode(); });
    connect(data_, &QRadioButton::toggled, this, [this] { enableByMode(); });

    auto* bitRow = new QHBoxLayout;
    bitLabel_ = new QLabel(QStringLiteral("Bit Num."), this);
    bitEdit_ = edit(this, "2651");
    bitRow->addWidget(bitLabel_);
    bitRow->addWidget(bitEdit_);
    layout->addLayout(bitRow);
    logic_ = new QGroupBox(QStringLiteral("Logic"), this);
    logic_->setObjectName(QStringLiteral("2656"));
    auto* logicRow = new QHBoxLayout(logic_);
    positive_ = radio(QStringLiteral("Positive"), logic_, "2640");
    negative_ = radio(QStringLiteral("Negative"), logic_, "2642");
    logicRow->addWidget(positive_);
    logicRow->addWidget(negative_);
    layout->addWidget(logic_);

    dataGroup_ = new QGroupBox(QStringLiteral("Data"), this);
    dataGroup_->setObjectName(QStringLiteral("2013"));
    auto* dataForm = new QFormLayout(dataGroup_);
    data1_ = edit(dataGroup_, "2648");
    data2_ = edit(dataGroup_, "2649");
    dataForm->addRow(data1Label, data1_);
    dataForm->addRow(data2Label, data2_);
    layout->addWidget(dataGroup_);

    // Left empty here and placed above the OK and Cancel row; a derived constructor, which runs
    // after this one, gives it a layout and its widgets.
    extras_ = new QGroupBox(this);
    extras_->setFlat(true);
    layout->addWidget(extras_);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &CIndicatorDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CIndicatorDlg::reject);
    layout->addWidget(buttons);
}

// The caller sets the members after construction, and a virtual call in the base constructor would
// not reach the derived showOwnSettings, so filling waits for the first show. The flag keeps a
// later show event from overwriting what the user typed.
void CIndicatorDlg::showEvent(QShowEvent* event) {
    if (!initialised_) {
        initialised_ = true;
        if (address_->MakeList(CVqComboBox::kLabels, 0) != 1) address_->clear();
        // Selecting no entry clears an editable box's text, so the given address has to be set
        // after this.
        address_->setCurrentIndex(-1);
        address_->setEditText(m_strAddress);
        bitEdit_->setText(m_strBit);
        data1_->setText(m_strData1);
        data2_->setText(m_strData2);
        // Mode -1 checks neither button, and accept then passes -1 on to the check unless the user
        // picks one.
        bit_->setChecked(m_nMode == 0);
        data_->setChecked(m_nMode == 1);
        positive_->setChecked(m_nLogic == 0);
        negative_->setChecked(m_nLogic != 0);
        showOwnSettings();
        enableByMode();
    }
    QDialog::showEvent(event);
}

// With no mode chosen nothing is changed, so both parts stay enabled as built. Disabling logic_
// disables the two buttons inside it as well.
void CIndicatorDlg::enableByMode() {
    if (!bit_->isChecked() && !data_->isChecked()) return;
    const bool bitMode = bit_->isChecked();
    for (QWidget* w : {static_cast<QWidget*>(bitLabel_), static_cast<QWidget*>(bitEdit_), static_cast<QWidget*>(logic_)})
        w->setEnabled(bitMode);
    dataGroup_->setEnabled(!bitMode);
}

// A refusal returns before any member is written and without calling the base accept, so the
// dialog stays open with the typed text.
void CIndicatorDlg::accept() {
    const int mode = bit_->isChecked() ? 0 : data_->isChecked() ? 1 : -1;
    CoreEvaluator evaluator;
    // The texts of both parts go along whatever the mode, since disabled fields keep their
    // contents.
    const IndicatorEntry entry{address_->currentText().toStdString(), mode, bitEdit_->text().toStdString(),
                               data1_->text().toStdString(), data2_->text().toStdString()};
    const IndicatorCheck check = checkIndicator(entry, evaluator, std::uint32_t(mcuInfo(query::kTopAddress)));
    if (!check.accepted) {
        // Number 0 asks for the current error instead of a numbered one; a refusal with any other
        // show value gives no message.
        if (check.refusal.show == DialogRefusal::Show::CurrentError) showPanelError(0);
        if (check.refusal.show == DialogRefusal::Show::Error) showPanelError(check.refusal.number);
        return;
    }
    m_nMode = mode;
    m_strAddress = address_->currentText();
    m_strBit = bitEdit_->text();
    m_nLogic = negative_->isChecked() ? 1 : 0;
    m_strData1 = data1_->text();
    m_strData2 = data2_->text();
    // The texts above are kept as typed to refill a dialog; these are the values the check worked
    // out from them.
    m_dwAddress = check.values.address;
    m_nBit = check.values.bit;
    m_nData1 = check.values.data1;
    m_nData2 = check.values.data2;
    takeOwnSettings();
    QDialog::accept();
}

CGuiLedDlg::CGuiLedDlg(QWidget* parent)
    : CIndicatorDlg(QStringLiteral("GUI LED Dialog"), QStringLiteral("Display Color1:"),
                    QStringLiteral("Display Color2:"), parent) {
    auto* row = new QHBoxLayout(extras_);
    auto* color1 = new QPushButton(QStringLiteral("Color1"), extras_);
    color1->setObjectName(QStringLiteral("2657"));
    swatch1_ = makeSwatch(extras_, "2659");
    auto* color2 = new QPushButton(QStringLiteral("Color2"), extras_);
    color2->setObjectName(QStringLiteral("2658"));
    swatch2_ = makeSwatch(extras_, "2660");
    // The casts give the braced list a single element type, without which the loop would not
    // compile.
    for (QWidget* w : {static_cast<QWidget*>(color1), swatch1_, static_cast<QWidget*>(color2), swatch2_})
        row->addWidget(w);
    connect(color1, &QPushButton::clicked, this, [this] { OnColor(1); });
    connect(color2, &QPushButton::clicked, this, [this] { OnColor(2); });
}

void CGuiLedDlg::showOwnSettings() {
    paintSwatch(swatch1_, m_dwColor1);
    paintSwatch(swatch2_, m_dwColor2);
}

// 1 changes the first colour, any other value the second. The member is written at once, so this
// dialog needs no takeOwnSettings; a cancelled picker leaves both colours alone.
void CGuiLedDlg::OnColor(int which) {
    const auto colour = vqbApp().Prompt().chooseColor(0);
    if (!colour) return;
    (which == 1 ? m_dwColor1 : m_dwColor2) = *colour;
    showOwnSettings();
}

CGuiOutDlg::CGuiOutDlg(QWidget* parent)
    : CIndicatorDlg(QStringLiteral("GUI Out Dialog"), QStringLiteral("Display Name1:"),
                    QStringLiteral("Display Name2:"), parent) {
    auto* form = new QFormLayout(extras_);
    name1_ = edit(extras_, "2650");
    name2_ = edit(extras_, "2652");
    form->addRow(QStringLiteral("Name1:"), name1_);
    form->addRow(QStringLiteral("Name2:"), name2_);
}

void CGuiOutDlg::showOwnSettings() {
    name1_->setText(m_strName1);
    name2_->setText(m_strName2);
}

// Runs only after the watch settings pass. The names are not part of the checked entry, so empty
// ones are taken too.
void CGuiOutDlg::takeOwnSettings() {
    m_strName1 = name1_->text();
    m_strName2 = name2_->text();
}
