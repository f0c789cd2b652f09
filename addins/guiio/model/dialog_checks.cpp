/*
 * Turns the texts typed in the item dialogs into checked values, or into a refusal that tells the
 * dialog what to show. Both checks evaluate one field at a time through the evaluator passed in
 * and return at the first failure, so a result carries one refusal at most. A result starts as not
 * accepted, and its values may be filled in part when a later field is refused, so they count only
 * once accepted is set.
 */
#include "addins/guiio/model/dialog_checks.h"

#include <optional>

namespace qel::guiio {
namespace {

using Show = DialogRefusal::Show;

DialogRefusal silent() { return {Show::Nothing, 0}; }
DialogRefusal current() { return {Show::CurrentError, 0}; }
DialogRefusal error(std::int32_t number) { return {Show::Error, number}; }

// An empty text refuses silently; a text that does not evaluate shows the
// evaluator's error.
std::optional<std::uint32_t> evaluateField(const std::string& text, int radix, PanelEvaluator& evaluator,
                                           DialogRefusal& refusal) {
    if (text.empty()) {
        refusal = silent();
        return std::nullopt;
    }
    const auto value = evaluator.evaluate(text, radix);
    if (!value) refusal = current();
    return value;
}

}  // namespace

std::vector<std::string> lengthChoices(const LengthOffer& offer) {
    // Byte is in every offer, so the list is never empty and position 0 means one byte, as
    // checkButton takes it.
    std::vector<std::string> choices{"Byte"};
    if (offer.hword) choices.emplace_back("Hword");
    if (offer.word) choices.emplace_back("Word");
    if (offer.lword) choices.emplace_back("Lword");
    if (offer.dword) choices.emplace_back("Dword");
    return choices;
}

ButtonCheck checkButton(const ButtonEntry& entry, PanelEvaluator& evaluator, std::uint32_t topAddress,
                        const MapCheck& mapped) {
    ButtonCheck check;
    const auto address = evaluateField(entry.addressText, 16, evaluator, check.refusal);
    if (!address) return check;
    const auto data = evaluateField(entry.dataText, 16, evaluator, check.refusal);
    if (!data) return check;
    ButtonValues& v = check.values;
    v.address = *address;
    v.data = *data;
    // The size follows the position in the list, whatever it reads; no
    // choice counts as the first.
    if (entry.lengthChoice <= 0) {
        v.size = 1;
        v.mask = 0xFF;
        // With the first choice 1FF is refused, as it needs more than the eight bits of the mask.
        if (v.data > 0xFF) {
            check.refusal = error(dialog_error::kDataOutOfRange);
            return check;
        }
    } else if (entry.lengthChoice == 1) {
        v.size = 2;
        v.mask = 0xFFFF;
        if (v.data > 0xFFFF) {
            check.refusal = error(dialog_error::kDataOutOfRange);
            return check;
        }
    } else {
        v.size = 4;
        v.mask = 0xFFFFFFFF;
    }
    // The sum is made in 64 bits so that it cannot wrap: four bytes at 0xFFFFFFFE end at
    // 0x100000001 and fail the test below, where 32 bits would give 1 and pass.
    const std::uint64_t last = std::uint64_t(v.address) + std::uint64_t(v.size) - 1;
    if (last > topAddress) {
        check.refusal = error(dialog_error::kAddressOutOfRange);
        return check;
    }
    // This comes after the range test because the cast to 32 bits is exact only once last is known
    // not to exceed topAddress.
    if (!mapped(v.address, std::uint32_t(last))) {
        check.refusal = current();
        return check;
    }
    check.accepted = true;
    return check;
}

IndicatorCheck checkIndicator(const IndicatorEntry& entry, PanelEvaluator& evaluator, std::uint32_t topAddress) {
    IndicatorCheck check;
    // With no mode chosen the address is not even evaluated, and the values stay at their
    // defaults.
    if (entry.mode != 0 && entry.mode != 1) {
        check.accepted = true;
        return check;
    }
    const auto address = evaluateField(entry.addressText, 16, evaluator, check.refusal);
    if (!address) return check;
    if (*address > topAddress) {
        check.refusal = error(dialog_error::kIndicatorAddress);
        return check;
    }
    IndicatorValues& v = check.values;
    v.address = *address;
    if (entry.mode == 0) {
        // The bit number is read with radix 10, the address and the data bytes with radix 16.
        const auto bit = evaluateField(entry.bitText, 10, evaluator, check.refusal);
        if (!bit) return check;
        if (*bit > 7) {
            check.refusal = error(dialog_error::kIndicatorData);
            return check;
        }
        v.bit = int(*bit);
    } else {
        // Each text is paired with the field it fills, so both bytes pass the same test; a refusal
        // of the second leaves data1 already set.
        for (const auto& [text, field] : {std::pair{&entry.data1Text, &v.data1}, std::pair{&entry.data2Text, &v.data2}}) {
            const auto data = evaluateField(*text, 16, evaluator, check.refusal);
            if (!data) return check;
            if (*data > 255) {
                check.refusal = error(dialog_error::kIndicatorData);
                return check;
            }
            *field = int(*data);
        }
    }
    check.accepted = true;
    return check;
}

}  // namespace qel::guiio
