/*
 * Implements the memory Set and Fill dialogs on a shared base that handles the data text, its
 * type, the unit length and the character code. A derived constructor adds its address rows, then
 * has buildData() add the common fields; the first show calls its OnInitDialog, which starts with
 * initData(). On OK the addresses are checked first, then readData() collects the fields,
 * MemoryDialogChecks converts them and takeData() stores the outcome. A refusal at one of these
 * steps leaves the dialog open with the focus on a field to correct.
 */
#include "host/datawin/dialogs/mem_data_dlg.h"

#include "host/datawin/dialogs/memory_dialog_layout.h"
#include "host/frame/app/core_functions.h"
#include "host/frame/controls/vq_combo_box.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

using qel::host::coreFunctions;
using qel::host::MemoryDialogChecks;

namespace {
// Codes other than 2 and 3 are named ASCII, so the result is never null.
const char* codeName(int code) { return code == 2 ? "SJIS" : code == 3 ? "JIS" : "ASCII"; }
}  // namespace

CMemDataDlg::CMemDataDlg(int mode, int length, int radix, int code, QWidget* parent)
    : QDialog(parent), errors_(qel::host::standardDialogErrors()) {
    const MemoryDialogChecks checks(coreFunctions(), errors_);
    m_nLength = length;
    m_strLength = QString::fromStdString(checks.lengthName(length));
    // Mode 1 starts as a value and the other modes as a string. A value keeps radix 2 or 10 and
    // takes 16 for the rest, so a radix of 8 becomes 16. The side not in use gets a default: code
    // 1 for a value, radix 16 for a string.
    if (mode == 1) {
        m_nDataType = 0;
        m_nRadix = radix == 2 || radix == 10 ? radix : 16;
        m_nCode = 1;
    } else {
        m_nDataType = 1;
        m_nCode = code;
        m_nRadix = 16;
    }
    m_strCode = QString::fromLatin1(codeName(m_nCode));
}

// Called from the derived constructors after their address rows, so the data fields come below
// these.
void CMemDataDlg::buildData(qel::host::MemoryDialogForm& form) {
    data_ = new QLineEdit(this);
    data_->setObjectName(QStringLiteral("1207"));
    form.row(QStringLiteral("Data:"), data_);
    auto* group = new QGroupBox(QStringLiteral("Data Type"), this);
    auto* groupLayout = new QHBoxLayout(group);
    value_ = new QRadioButton(QStringLiteral("Value"), group);
    value_->setObjectName(QStringLiteral("1208"));
    string_ = new QRadioButton(QStringLiteral("String"), group);
    string_->setObjectName(QStringLiteral("1210"));
    groupLayout->addWidget(value_);
    groupLayout->addWidget(string_);
    form.body()->addWidget(group);
    length_ = new QComboBox(this);
    length_->setObjectName(QStringLiteral("1213"));
    // The label is kept so that switchType() can grey it together with its field. The row must
    // yield a QLabel, because the cast gives null otherwise and switchType() does not test for it.
    lengthLabel_ = qobject_cast<QLabel*>(form.row(QStringLiteral("Length:"), length_));
    code_ = new QComboBox(this);
    code_->setObjectName(QStringLiteral("1218"));
    codeLabel_ = qobject_cast<QLabel*>(form.row(QStringLiteral("Code:"), code_));
    // The clicked signal comes from the person's action and not from setChecked(), so initData()
    // has to call switchType() itself.
    connect(value_, &QRadioButton::clicked, this, [this] {
        m_nDataType = 0;
        switchType();
    });
    connect(string_, &QRadioButton::clicked, this, [this] {
        m_nDataType = 1;
        switchType();
    });
}

// Length applies to values and code to strings; the field that does not apply is disabled but
// keeps its selection.
void CMemDataDlg::switchType() {
    const bool text = m_nDataType == 1;
    lengthLabel_->setEnabled(!text);
    length_->setEnabled(!text);
    codeLabel_->setEnabled(text);
    code_->setEnabled(text);
}

// Needs the widgets from buildData(). The lists are filled before the preset names are looked up
// in them, and a name that is not found leaves the box without a selection.
void CMemDataDlg::initData() {
    const MemoryDialogChecks checks(coreFunctions(), errors_);
    for (const auto& choice : checks.lengthChoices()) length_->addItem(QString::fromStdString(choice.name), choice.data);
    for (const auto& choice : checks.codeChoices()) code_->addItem(QString::fromStdString(choice.name), choice.data);
    (m_nDataType == 1 ? string_ : value_)->setChecked(true);
    switchType();
    data_->setText(m_strData);
    length_->setCurrentIndex(length_->findText(m_strLength));
    code_->setCurrentIndex(code_->findText(m_strCode));
}

void CMemDataDlg::showEvent(QShowEvent* event) {
    if (!initialised_) {
        // The lists are appended to, not replaced, so a second run would double their entries.
        initialised_ = true;
        OnInitDialog();
    }
    QDialog::showEvent(event);
}

// Copies the fields into the members and refuses an empty text. The members are overwritten even
// when a later check fails.
bool CMemDataDlg::readData() {
    m_strData = data_->text();
    m_nDataType = string_->isChecked() ? 1 : 0;
    if (m_strData.isEmpty()) {
        errors_.number(qel::host::kErrDataNotSet);
        data_->setFocus();
        return false;
    }
    if (m_nDataType == 1) {
        // Without a selected code 1 is used, whereas a missing length selection below keeps the
        // earlier m_nLength.
        m_nCode = code_->currentIndex() >= 0 ? code_->currentData().toInt() : 1;
        m_strString = m_strData;
        // QString counts UTF-16 units, so this is not the number of bytes the text takes in the
        // chosen code: one kanji counts as 1 here.
        m_nStringLength = static_cast<int>(m_strString.size());
    } else if (length_->currentIndex() >= 0) {
        m_nLength = length_->currentData().toInt();
    }
    return true;
}

// Called after the check has passed, so a refused OK leaves the mode, value and bytes of the last
// success.
void CMemDataDlg::takeData(const MemoryDialogChecks::Data& data) {
    m_nMode = data.mode;
    m_lValue = data.value;
    m_strBytes = data.bytes;
}

// ---- Set -------------------------------------------------------------------

CMemSetDlg::CMemSetDlg(int type, int length, int radix, int code, std::uint32_t address, QWidget* parent)
    : CMemDataDlg(type, length, radix, code, parent), m_dwAddress(address) {
    // The base constructor has already set errors_, so the checks can be used here.
    m_strAddress = QString::fromStdString(MemoryDialogChecks(coreFunctions(), errors_).addressText(address));
    setWindowTitle(QStringLiteral("Set"));
    qel::host::MemoryDialogForm form(this);
    address_ = form.addressRow("Address:", "1246");
    buildData(form);
    form.finish();
}

void CMemSetDlg::OnInitDialog() {
    initData();
    qel::host::fillAddressBox(address_);
    // The text is set after the list is filled, which could otherwise replace it.
    address_->setEditText(m_strAddress);
    data_->setFocus();
}

void CMemSetDlg::accept() {
    m_strAddress = address_->currentText();
    const MemoryDialogChecks checks(coreFunctions(), errors_);
    MemoryDialogChecks::Field focus = MemoryDialogChecks::Field::None;
    // The address comes first, so with both fields wrong the person hears about the address.
    const auto address = checks.setAddress(m_strAddress.toStdString(), focus);
    if (!address) {
        address_->setFocus();
        return;
    }
    m_dwAddress = *address;
    if (!readData()) return;
    // The check numbers the data types from 1, so m_nDataType 0 (value) is passed as 1 and 1
    // (string) as 2.
    const auto data = checks.setData(m_dwAddress, m_nDataType == 1 ? 2 : 1, m_strData.toStdString(), m_nLength,
                                      m_nRadix, m_nCode, focus);
    if (!data) {
        data_->setFocus();
        return;
    }
    takeData(*data);
    QDialog::accept();
}

// ---- Fill ------------------------------------------------------------------

CMemFillDlg::CMemFillDlg(int type, int length, int radix, int code, std::uint32_t start, std::uint32_t end,
                         QWidget* parent)
    : CMemDataDlg(type, length, radix, code, parent), m_dwStart(start), m_dwEnd(end), m_nUnitLength(length) {
    const MemoryDialogChecks checks(coreFunctions(), errors_);
    m_strStart = QString::fromStdString(checks.addressText(start));
    m_strEnd = QString::fromStdString(checks.addressText(end));
    // Start and end both 0 are taken as no range given: the focus then starts on the start address
    // instead of the data.
    emptyRange_ = start == 0 && end == 0;
    setWindowTitle(QStringLiteral("Fill"));
    qel::host::MemoryDialogForm form(this);
    start_ = form.addressRow("Start Address:", "1247");
    end_ = form.addressRow("End Address:", "1248");
    buildData(form);
    form.finish();
}

void CMemFillDlg::OnInitDialog() {
    initData();
    // Both address boxes get the same list, and then their own preset text on top of it.
    for (auto [box, text] : {std::pair{start_, m_strStart}, std::pair{end_, m_strEnd}}) {
        qel::host::fillAddressBox(box);
        box->setEditText(text);
    }
    if (emptyRange_)
        start_->setFocus();
    else
        data_->setFocus();
}

void CMemFillDlg::accept() {
    m_strStart = start_->currentText();
    m_strEnd = end_->currentText();
    const MemoryDialogChecks checks(coreFunctions(), errors_);
    MemoryDialogChecks::Field focus = MemoryDialogChecks::Field::None;
    // The two addresses are checked together, and focus reports which one to correct; unless it
    // names the end, the start field gets the focus.
    const auto range = checks.fillRange(m_strStart.toStdString(), m_strEnd.toStdString(), focus);
    if (!range) {
        (focus == MemoryDialogChecks::Field::End ? end_ : start_)->setFocus();
        return;
    }
    m_dwStart = range->start;
    m_dwEnd = range->end;
    if (!readData()) return;
    // Both lengths are passed: m_nLength may have been changed in the box by readData(), while
    // m_nUnitLength still holds the length given to the constructor.
    const auto data = checks.fillData(*range, m_nDataType == 1 ? 2 : 1, m_strData.toStdString(), m_nLength, m_nRadix,
                                      m_nCode, m_nUnitLength, focus);
    if (!data) {
        data_->setFocus();
        return;
    }
    takeData(*data);
    QDialog::accept();
}
