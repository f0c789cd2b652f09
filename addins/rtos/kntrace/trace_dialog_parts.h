// What the kernel and task trace windows' dialogs build alike: OK and
// Cancel, and a group of colours, a swatch and a button each, with "Reset".
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>

class QDialog;
class QDialogButtonBox;
class QFrame;
class QGroupBox;

namespace qel::rtos {

// OK and Cancel, connected to the dialog's accept and reject.
QDialogButtonBox* okCancel(QDialog* dialog);

struct ColourRow {
    std::size_t index;  // the colour's place among the dialog's colours
    const char* label;
    int swatch;  // the control that shows it
    int button;  // the control that changes it
};

struct ColourGroupSpec {
    const char* title;
    int resetId;
    // false: the group's buttons never become the default, so Enter
    // stays with OK.
    bool buttonsTakeEnter;
};

// The group box of the rows with "Reset" under them; each row's swatch goes
// to swatches[row.index], its button calls onColour(row.index).
QGroupBox* colourGroup(QDialog* dialog, const ColourGroupSpec& spec, std::span<const ColourRow> rows,
                       std::span<QFrame*> swatches, const std::function<void(std::size_t)>& onColour,
                       const std::function<void()>& onReset);

// Fills each swatch with its colour (0x00BBGGRR).
void paintSwatches(std::span<QFrame* const> swatches, std::span<const std::uint32_t> colours);

}  // namespace qel::rtos
