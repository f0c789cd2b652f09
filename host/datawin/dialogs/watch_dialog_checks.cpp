/*
 * Judges the input of the watch dialogs. Missing or overlong text gets a beep, a value outside its
 * range gets a numbered error, and in the two add checks an expression that cannot be evaluated
 * gets a yes/no warning the user may override. SetWatchCheck has no such override, because it must
 * return a number. The add checks use the evaluated values only for judging; what goes on is the
 * text.
 */
#include "host/datawin/dialogs/watch_dialog_checks.h"

#include "platform/ui/ui_services.h"

#include <algorithm>
#include <array>

namespace qel::host {

namespace {

constexpr int kErrorWatchAddressRange = 1601;
constexpr int kErrorDataRange = 1602;
constexpr int kErrorBitRange = 1603;

bool blank(char c) { return c == ' ' || c == '\t'; }

// An empty text counts as blank too, so callers need no separate test for it.
bool onlyBlanks(std::string_view text) {
    for (char c : text)
        if (!blank(c)) return false;
    return true;
}

// The warning of the add dialog: a message box with no owner.
bool continueAfterAddWarning() {
    return ui::uiServices().messageBox(kIllegalExpressionWarning, "Warning", ui::Buttons::YesNo,
                                       ui::Icon::Information) == ui::Answer::Yes;
}

// The yes/no warning dialog of the bit-add dialog.
bool continueAfterWarning(const char* text) {
    return ui::uiServices().messageBox(text, "Warning", ui::Buttons::YesNo, ui::Icon::Question) ==
           ui::Answer::Yes;
}

bool aboveTop(const WatchTarget& target, std::uint32_t address) {
    const std::int32_t top = target.topAddress();
    // A top of -1 switches the limit off.
    return top != -1 && address > static_cast<std::uint32_t>(top);
}

}  // namespace

std::vector<WatchSizeChoice> watchSizeChoices(const WatchTarget& target) {
    std::vector<WatchSizeChoice> choices{{"Byte", WatchSizeCode::Byte}};
    constexpr std::array<WatchSizeChoice, 4> kOthers{{{"Hword", WatchSizeCode::Hword},
                                                      {"Word", WatchSizeCode::Word},
                                                      {"Lword", WatchSizeCode::Lword},
                                                      {"Dword", WatchSizeCode::Dword}}};
    // The size code doubles as the index of the mcuInfo query, so its values must stay in step
    // with those queries. A unit for which the target answers 0 is left out.
    for (const auto& choice : kOthers)
        if (target.mcuInfo(static_cast<std::int32_t>(choice.code)) != 0) choices.push_back(choice);
    return choices;
}

bool AddWatchCheck::accept(const std::string& expression) const {
    // The longest text accepted is one character shorter than kWatchTextLimit.
    if (expression.size() >= kWatchTextLimit || onlyBlanks(expression)) {
        ui::uiServices().beep();
        return false;
    }
    const auto address = target_.eval(expression, 16, kLabelsFirst);
    // With no address there is nothing to compare with the top, so the user's answer alone
    // decides.
    if (!address) return continueAfterAddWarning();
    if (aboveTop(target_, *address)) {
        errors_.number(kErrorWatchAddressRange);
        return false;
    }
    return true;
}

bool BitAddWatchCheck::confirmed(std::optional<std::uint32_t> value, const char* warning) const {
    // The question is asked only when there is no value.
    return value.has_value() || continueAfterWarning(warning);
}

std::optional<BitAddWatchAnswer> BitAddWatchCheck::accept(const std::string& symbol, const std::string& bitText,
                                                          const std::string& addressText,
                                                          WatchSizeCode size) const {
    BitAddWatchAnswer answer;
    // A symbol takes precedence: once it is not empty, the bit, address and size arguments are
    // ignored.
    if (!symbol.empty()) {
        if (symbol.size() >= kWatchTextLimit) return ui::uiServices().beep(), std::nullopt;
        std::size_t start = 0;
        while (start < symbol.size() && blank(symbol[start])) ++start;
        std::size_t end = start;
        while (end < symbol.size() && !blank(symbol[end])) ++end;
        // Blanks around the symbol are dropped, but a second word is refused. "  FLG " gives start
        // 2 and end 5, so "FLG"; "A B" leaves " B" after the first word and beeps, as does a text
        // of blanks only.
        if (start == end || !onlyBlanks(std::string_view(symbol).substr(end)))
            return ui::uiServices().beep(), std::nullopt;
        answer.symbol = symbol.substr(start, end - start);
        if (!target_.bitSymbol(answer.symbol) && !continueAfterWarning(kUndefinedBitSymbolWarning))
            return std::nullopt;
        answer.form = kBitBySymbol;
        answer.size = WatchSizeCode::Byte;
        return answer;
    }
    if (bitText.empty() || addressText.empty()) return ui::uiServices().beep(), std::nullopt;
    if (bitText.size() >= kWatchTextLimit) return ui::uiServices().beep(), std::nullopt;
    const auto bit = target_.evalAsm(bitText, 10, kSymbolsFirst);
    if (bit) {
        // A unit of width 2 has 16 bits, so bits 0 to 15 pass and 16 is refused. The max keeps a
        // negative width from becoming a huge unsigned number; a width of 0 or less refuses every
        // bit.
        const std::uint32_t bits =
            size == WatchSizeCode::Byte ? 8u : 8u * static_cast<std::uint32_t>(std::max(target_.unitWidth(size), 0));
        if (*bit >= bits) {
            errors_.number(kErrorBitRange);
            return std::nullopt;
        }
    } else if (!confirmed(bit, kIllegalExpressionWarning)) {
        return std::nullopt;
    }
    if (addressText.size() >= kWatchTextLimit) return ui::uiServices().beep(), std::nullopt;
    const auto address = target_.evalAsm(addressText, 16, kLabelsFirst);
    // An address that evaluates but lies above the top is refused outright; the warning below is
    // only for one that cannot be evaluated.
    if (address && aboveTop(target_, *address)) {
        errors_.number(kErrorWatchAddressRange);
        return std::nullopt;
    }
    if (!confirmed(address, kIllegalExpressionWarning)) return std::nullopt;
    answer.form = kBitByAddress;
    // The texts are stored as typed, since either may have been confirmed without having a value.
    answer.bitText = bitText;
    answer.addressText = addressText;
    answer.size = size;
    return answer;
}

std::optional<std::int32_t> SetWatchCheck::accept(const std::string& text) const {
    if (text.size() >= kWatchTextLimit) return ui::uiServices().beep(), std::nullopt;
    const auto evaluated = target_.evalAsm(text, radix_, kSymbolsFirst);
    if (!evaluated) {
        errors_.current();
        return std::nullopt;
    }
    const auto value = static_cast<std::int32_t>(*evaluated);
    std::int64_t low = 0;
    std::int64_t high = 0;
    // Each range joins the signed low to the unsigned high, so a byte may be typed as -1 or as
    // 255. The default kind takes any 32-bit value.
    switch (rangeKind_) {
    case 0: low = 0, high = 1; break;
    case 1: low = -128, high = 255; break;
    case 2: low = -32768, high = 65535; break;
    case 3: low = -8388608, high = 16777215; break;
    default: return value;
    }
    // A value the evaluator gives as unsigned may stand for a negative one.
    const bool fits = value < 0 ? value >= low : std::int64_t{*evaluated} <= high;
    // For one byte, 0xFFFFFF80 reads as -128 and fits, 0xFFFFFF7F reads as -129 and does not; 200
    // fits and 256 does not. For a bit the low is 0, so negative values are refused.
    if (!fits) {
        errors_.number(kErrorDataRange);
        return std::nullopt;
    }
    return value;
}

}  // namespace qel::host
