// Showing the current error: its number looked up in the target GUI library's
// message table, the template of the user's language filled from the
// parameter slots, the text shown in a box titled "Error" or, while errors are
// routed there, printed to the script output.
#pragma once

#include "targetgui/api/errtable.h"

#include <cstdint>
#include <string>

namespace qel::host {

class ErrorDisplay {
public:
    // Routes errors to boxes, clears the core's error state and binds the
    // message table by name (the binder's failure leaves through
    // MissingEntryPoint).
    void init();

    // While set, every message but a fatal one goes to the script output;
    // under a held close, the messages that report a cancel go there too.
    void routeToScript(bool toScript) { toScript_ = toScript; }
    bool routedToScript() const { return toScript_; }

    // Shows the current error, followed by the detail lines when given; the
    // row's kind, or 0 when no row has the number.
    std::int32_t show(const std::string& detail = {});

    // The text of the error's row as a box would show it, without its
    // number or its last line break; empty when no row has the number.
    std::string messageText(std::int32_t number);

    // Every row of the table, filled with the values 1 to 10 and the texts
    // "string1" to "string10", sorted by number: first the Japanese texts,
    // then the English ones, always into the script output.
    void listAll();

private:
    void bindTable();
    // The filled template of a row, in the language of the core's setting.
    std::string rowText(const ErrorTableRow& row, bool japanese) const;
    // To the script output while errors are routed there or `toScript`
    // asks it, else in a box; a fatal error always in a box.
    void deliver(const std::string& text, std::uint32_t kind, bool toScript = false);

    bool toScript_ = false;
    SearchErrTableFunction search_ = nullptr;
    GetVqbErrTableFunction table_ = nullptr;
};

ErrorDisplay& errorDisplay();

}  // namespace qel::host
