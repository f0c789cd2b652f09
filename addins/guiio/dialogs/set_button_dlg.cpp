/*
 * Edits the settings of an input button: its name, the address it writes, the data and the length.
 * The first show loads the members into the widgets and builds the length list from what the core
 * says the target can access. OK passes address, data and length position to checkButton, together
 * with the top address and a memory map test, and the members change only when the check accepts.
 */
#include "addins/guiio/dialogs/set_button_dlg.h"

#include "addins/guiio/library/guiio_core.h"
#include "addins/guiio/library/panel_ports.h"
#include "addins/guiio/model/dialog_checks.h"
#include "host/frame/controls/vq_combo_box.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

using namespace qel::guiio;

namespace {

// Shows a refusal; the dialog stays open either way.
void showRefusal(const DialogRefusal& refusal) {
    // Number 0 asks for the current error; a refusal with neither show value gives no message.
    if (refusal.show == DialogRefusal::Show::CurrentError) showPanelError(0);
    if (refusal.show == DialogRefusal::Show::Error) showPanelError(refusal.number);
}

}  // namespace

CSetButtonDlg::CSetButtonDlg(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Set Button Dialog"));
    auto* layout = new QVBoxLayout(this);
    auto* top = new QFormLayout;
    name_ = new QLineEdit(this);
    name_->setObjectName(QStringLiteral("2630"));
    // Qt applies the limit to setText too, so a longer name given at opening is cut to 128
    // characters.
    name_->setMaxLength(128);
    top->addRow(QStringLiteral("Button Name:"), name_);
    layout->addLayout(top);

    auto* type = new QGroupBox(QStringLiteral("Select Button Type"), this);
    auto* typeLayout = new QVBoxLayout(type);
    input_ = new QRadioButton(QStringLiteral("Input"), type);
    input_->setObjectName(QStringLiteral("2635"));
    typeLayout->addWidget(input_);
    layout->addWidget(type);

    // The interrupt kinds, the address types and the bit mask are not
    // offered: a button written from here is an input button of type
    // "Address".
    auto* group = new QGroupBox(QStringLiteral("Input"), this);
    group->setObjectName(QStringLiteral("2641"));
    auto* form = new QFormLayout(group);
    address_ = new CVqComboBox(CVqComboBox::kAttached, group);
    address_->setObjectName(QStringLiteral("2673"));
    address_->setEditable(true);
    address_->setMinimumContentsLength(20);
    form->addRow(QStringLiteral("Address:"), address_);
    data_ = new QLineEdit(group);
    data_->setObjectName(QStringLiteral("2632"));
    form->addRow(QStringLiteral("Data:"), data_);
    length_ = new QComboBox(group);
    length_->setObjectName(QStringLiteral("2142"));
    form->addRow(QStringLiteral("Length:"), length_);
    layout->addWidget(group);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &CSetButtonDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CSetButtonDlg::reject);
    layout->addWidget(buttons);
}

// Filling waits for the first show because the caller sets the members after construction; the
// flag keeps later show events from undoing the user's edits.
void CSetButtonDlg::showEvent(QShowEvent* event) {
    if (!initialised_) {
        initialised_ = true;
        name_->setText(m_strName);
        if (address_->MakeList(CVqComboBox::kLabels, 0) != 1) address_->clear();
        // Clearing the selection also clears the editable text, so the address is set last.
        address_->setCurrentIndex(-1);
        address_->setEditText(m_strAddress);
        data_->setText(m_strData);
        const LengthOffer offer{mcuInfo(query::kHwordAccess) != 0, mcuInfo(query::kWordAccess) != 0,
                                mcuInfo(query::kLwordAccess) != 0, mcuInfo(query::kDwordAccess) != 0};
        length_->clear();
        for (const std::string& choice : lengthChoices(offer)) length_->addItem(QString::fromStdString(choice));
        // The list's size depends on the target, so a stored position may not exist: with two
        // choices, position 2 selects nothing, and -1 stays -1.
        length_->setCurrentIndex(m_nLength < length_->count() ? m_nLength : -1);
        m_nRadio = 0;
        input_->setChecked(true);
    }
    QDialog::showEvent(event);
}

void CSetButtonDlg::accept() {
    CoreEvaluator evaluator;
    const auto top = std::uint32_t(mcuInfo(query::kTopAddress));
    // A range counts as mapped only if the call succeeds and also sets the flag; an unbound core
    // function means not mapped. The attribute is fetched because the call takes a place for it,
    // and is not used.
    const MapCheck mapped = [](std::uint32_t start, std::uint32_t end) {
        if (!core().IN1_Check_Map) return false;
        std::uint32_t isMapped = 0, attribute = 0;
        return core().IN1_Check_Map(start, end, &isMapped, &attribute) != 0 && isMapped != 0;
    };
    const ButtonEntry entry{address_->currentText().toStdString(), data_->text().toStdString(),
                            length_->currentIndex()};
    const ButtonCheck check = checkButton(entry, evaluator, top, mapped);
    // Returning here leaves the members untouched and the dialog open.
    if (!check.accepted) {
        showRefusal(check.refusal);
        return;
    }
    m_strName = name_->text();
    // Both kinds are fixed at 0, whatever the caller gave, to match the only choice on offer.
    m_nRadio = 0;
    m_nAddressType = 0;
    m_strAddress = address_->currentText();
    m_strData = data_->text();
    m_nLength = length_->currentIndex();
    m_dwAddress = check.values.address;
    m_dwData = check.values.data;
    m_nSize = check.values.size;
    m_dwMask = check.values.mask;
    QDialog::accept();
}
