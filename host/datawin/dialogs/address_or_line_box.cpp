/*
 * Builds a label box with its two radio buttons for a host dialog, and later turns the entered
 * text into a number using the chosen button.
 */
#include "host/datawin/dialogs/address_or_line_box.h"

#include "host/datawin/dialogs/cwatch_dialog_checks.h"
#include "host/frame/app/core_functions.h"
#include "host/frame/controls/vq_combo_box.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QRadioButton>
#include <QVBoxLayout>

namespace qel::host {

// Neither button starts checked; that is left to the caller. Both have the dialog as parent, so Qt
// makes them exclusive with any other radio button placed directly in it.
AddressOrLineBox addAddressOrLineBox(QDialog* dialog, QVBoxLayout* layout) {
    AddressOrLineBox controls;
    controls.box = new CVqComboBox(CVqComboBox::kAttached, dialog);
    controls.box->setObjectName(QStringLiteral("1244"));
    controls.box->setMinimumContentsLength(20);
    layout->addWidget(controls.box);
    auto* radios = new QHBoxLayout;
    controls.address = new QRadioButton(QStringLiteral("Address"), dialog);
    controls.address->setObjectName(QStringLiteral("1051"));
    controls.line = new QRadioButton(QStringLiteral("Line"), dialog);
    controls.line->setObjectName(QStringLiteral("1045"));
    radios->addWidget(controls.address);
    radios->addWidget(controls.line);
    layout->addLayout(radios);
    return controls;
}

// Only "Address" is consulted: with neither button checked the text is read as a line.
std::optional<std::uint32_t> checkAddressOrLine(const AddressOrLineBox& controls, const DialogErrors& errors) {
    return checkSrcAddress(coreFunctions(), errors, controls.box->currentText().toStdString(),
                           controls.address->isChecked());
}

}  // namespace qel::host
