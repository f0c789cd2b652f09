// What the ASM watch window's Add, BitAdd and Set dialogs check before they
// close with OK. A refusal beeps, shows a numbered error, or asks whether to
// go on with an expression the evaluator rejects (a symbol may be defined by
// the next program load); the dialog then stays open with the user's text.
#pragma once

#include "host/datawin/asmwatch/asm_watch_prompts.h"
#include "host/datawin/asmwatch/watch_target.h"
#include "host/frame/dialogs/dialog_errors.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qel::host {

struct WatchSizeChoice {
    std::string_view name;
    WatchSizeCode code;
};
// "Byte", then "Hword", "Word", "Lword", "Dword" where the target has them.
std::vector<WatchSizeChoice> watchSizeChoices(const WatchTarget& target);

// Expressions of this length or longer are refused.
inline constexpr std::size_t kWatchTextLimit = 256;

class AddWatchCheck {
public:
    AddWatchCheck(const CoreFunctions& core, DialogErrors errors) : target_(core), errors_(std::move(errors)) {}
    // True when the dialog may close with the expression.
    bool accept(const std::string& expression) const;

private:
    WatchTarget target_;
    DialogErrors errors_;
};

class BitAddWatchCheck {
public:
    BitAddWatchCheck(const CoreFunctions& core, DialogErrors errors) : target_(core), errors_(std::move(errors)) {}
    // The bit-symbol field is offered only where the target knows bit symbols.
    bool symbolsOffered() const { return target_.serviceInfo(kServiceBitSymbols) != 0; }
    // The entry the fields give (the symbol without its blanks); none keeps
    // the dialog open.
    std::optional<BitAddWatchAnswer> accept(const std::string& symbol, const std::string& bitText,
                                            const std::string& addressText, WatchSizeCode size) const;

private:
    bool confirmed(std::optional<std::uint32_t> value, const char* warning) const;
    WatchTarget target_;
    DialogErrors errors_;
};

class SetWatchCheck {
public:
    // Range kinds: 0 a bit, 1-3 that many bytes, anything else four bytes.
    SetWatchCheck(const CoreFunctions& core, DialogErrors errors, std::int32_t rangeKind, std::int32_t inputRadix)
        : target_(core), errors_(std::move(errors)), rangeKind_(rangeKind), radix_(inputRadix) {}
    std::optional<std::int32_t> accept(const std::string& text) const;

private:
    WatchTarget target_;
    DialogErrors errors_;
    std::int32_t rangeKind_;
    std::int32_t radix_;
};

// The text of the two warnings.
inline constexpr const char* kIllegalExpressionWarning =
    "Warning: Illegal Expression or Undefined Symbol. Do you continue?";
inline constexpr const char* kUndefinedBitSymbolWarning = "Warning: Undefined BitSymbol. Do you continue?";

}  // namespace qel::host
