// Reads the panel files: ".btn" lines of the input panel ("GIF01", or the
// old layout without a header) and ".gof" lines of the output panel
// ("GOF01", or "GOF" for the old layout). Expressions are evaluated as they
// are read. Reading stops at the first line refused; the items read before
// it are kept, and the lines from it on are given as they were. A file with
// a line too long to keep is refused whole.
#pragma once

#include "addins/guiio/model/panel_evaluator.h"
#include "addins/guiio/model/panel_items.h"

#include <cstdint>
#include <istream>
#include <optional>
#include <string>
#include <vector>

namespace qel::guiio {

namespace panel_error {
inline constexpr std::int32_t kCannotOpen = 10600;       // "Can't open BUTTON file(filename)."
inline constexpr std::int32_t kIllegalButtonFile = 10601;
inline constexpr std::int32_t kIllegalOutputFile = 10800;
inline constexpr std::int32_t kAddressOutOfRange = 6601;
// The evaluator's (or bit-symbol look-up's) own error is the current one.
inline constexpr std::int32_t kCurrentError = 0;
}  // namespace panel_error

// The longest line read; a longer one is refused.
inline constexpr std::size_t kMaxPanelLine = 64 * 1024;
// The longest refused line kept to be written back; a file with a longer
// one is refused whole.
inline constexpr std::size_t kMaxKeptPanelLine = std::size_t(16) << 20;

template <class Item>
struct PanelReadResult {
    std::vector<Item> items;  // in file order: the oldest first
    // Set when a line was refused: the error to show (kCurrentError for the
    // evaluator's) and the line's number from 1.
    std::optional<std::int32_t> error;
    std::size_t errorLine = 0;
    // The refused line and every line after it, each as it stood in the
    // file (its line end removed), so that a rewrite can keep them.
    std::vector<std::string> unread;
    // Set when a line is longer than any line the reader keeps: a rewrite
    // could not give the file back whole, so nothing of it is given (no
    // items, no lines) and the file is refused at that line.
    bool tooLong = false;
    bool complete() const { return !error; }
};

class PanelFileReader {
public:
    explicit PanelFileReader(PanelEvaluator& evaluator) : evaluator_(evaluator) {}

    PanelReadResult<GuiInputItem> readButtons(std::istream& in);
    PanelReadResult<GuiOutputItem> readOutputs(std::istream& in);

    // One line each; the error, or empty when the item was read.
    std::optional<std::int32_t> buttonLine(std::string_view line, GuiInputItem& item);
    std::optional<std::int32_t> outputLine(std::string_view line, GuiOutputItem& item);

private:
    PanelEvaluator& evaluator_;
};

}  // namespace qel::guiio
