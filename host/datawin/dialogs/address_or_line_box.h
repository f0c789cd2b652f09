// The box of labels with "Address" and "Line" under it that the source
// window's "Address" dialogs ask with, and the check of what it holds.
#pragma once

#include "host/frame/dialogs/dialog_errors.h"

#include <cstdint>
#include <optional>

class CVqComboBox;
class QDialog;
class QRadioButton;
class QVBoxLayout;

namespace qel::host {

struct AddressOrLineBox {
    CVqComboBox* box = nullptr;
    QRadioButton* address = nullptr;
    QRadioButton* line = nullptr;
};

// Adds the box (1244) and the two buttons (1051, 1045) to the layout.
AddressOrLineBox addAddressOrLineBox(QDialog* dialog, QVBoxLayout* layout);

// What the box holds, read as an address or a line as its button says;
// nothing once the error has been shown.
std::optional<std::uint32_t> checkAddressOrLine(const AddressOrLineBox& controls, const DialogErrors& errors);

}  // namespace qel::host
