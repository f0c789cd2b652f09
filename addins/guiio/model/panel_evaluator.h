// What reading a panel file or checking a dialog asks of the debugger: an
// expression's value and a bit symbol's place. A failure leaves the
// evaluator's error as the current error, which the caller shows.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace qel::guiio {

struct BitPlace {
    std::uint32_t bit = 0;
    std::uint32_t address = 0;
};

class PanelEvaluator {
public:
    virtual ~PanelEvaluator() = default;
    virtual std::optional<std::uint32_t> evaluate(const std::string& text, int radix) = 0;
    virtual std::optional<BitPlace> bitSymbol(const std::string& name) = 0;
};

}  // namespace qel::guiio
