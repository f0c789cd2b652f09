// The checks the item dialogs make when OK is pressed, and the length list
// of the Set Button dialog. A refusal keeps the dialog open; it shows
// nothing, the evaluator's current error, or an error number.
#pragma once

#include "addins/guiio/model/panel_evaluator.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace qel::guiio {

namespace dialog_error {
inline constexpr std::int32_t kDataOutOfRange = 2201;       // "Data value is out of range."
inline constexpr std::int32_t kAddressOutOfRange = 6601;    // "Address value is out of range."
inline constexpr std::int32_t kIndicatorAddress = 10801;    // "Address value is out of range."
inline constexpr std::int32_t kIndicatorData = 10802;       // "Data value is out of range."
}  // namespace dialog_error

struct DialogRefusal {
    enum class Show { Nothing, CurrentError, Error };
    Show show = Show::Nothing;
    std::int32_t number = 0;
    bool operator==(const DialogRefusal&) const = default;
};

// The access widths a target offers, in the list's order.
struct LengthOffer {
    bool hword = false;  // query 266
    bool word = true;    // query 267
    bool lword = true;   // query 269
    bool dword = false;  // query 268
};
std::vector<std::string> lengthChoices(const LengthOffer& offer);

struct ButtonEntry {
    std::string addressText;
    std::string dataText;
    int lengthChoice = 0;  // the position in the list; -1 when nothing is chosen
};
struct ButtonValues {
    std::uint32_t address = 0;
    std::uint32_t data = 0;
    int size = 1;
    std::uint32_t mask = 0xFF;
};
// Whether [start, end] is mapped; false with the core's current error set.
using MapCheck = std::function<bool(std::uint32_t start, std::uint32_t end)>;

struct ButtonCheck {
    bool accepted = false;
    DialogRefusal refusal;
    ButtonValues values;
};
ButtonCheck checkButton(const ButtonEntry& entry, PanelEvaluator& evaluator, std::uint32_t topAddress,
                        const MapCheck& mapped);

struct IndicatorEntry {
    std::string addressText;
    int mode = 0;  // 0 bit, 1 data, -1 none
    std::string bitText;
    std::string data1Text;
    std::string data2Text;
};
struct IndicatorValues {
    std::uint32_t address = 0;
    int bit = 0;
    int data1 = 0;
    int data2 = 0;
};
struct IndicatorCheck {
    bool accepted = false;
    DialogRefusal refusal;
    IndicatorValues values;
};
IndicatorCheck checkIndicator(const IndicatorEntry& entry, PanelEvaluator& evaluator, std::uint32_t topAddress);

}  // namespace qel::guiio
