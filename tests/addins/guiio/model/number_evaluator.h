// An evaluator for the panels' logic tests: numbers in the radix given and
// a few names, as the debugger's evaluator would give them for a loaded
// program.
#pragma once

#include "addins/guiio/model/panel_evaluator.h"

#include <charconv>
#include <map>
#include <string>

namespace qel::guiio::test {

class NumberEvaluator : public PanelEvaluator {
public:
    std::map<std::string, std::uint32_t> symbols{{"counter", 0x4100}, {"flags", 0x4200}};
    std::map<std::string, BitPlace> bits{{"ready", {3, 0x4200}}, {"wide", {12, 0x4202}}, {"far", {33, 0x4204}}};
    int calls = 0;

    std::optional<std::uint32_t> evaluate(const std::string& text, int radix) override {
        ++calls;
        if (const auto it = symbols.find(text); it != symbols.end()) return it->second;
        bool negative = false;
        std::string_view digits(text);
        if (!digits.empty() && digits.front() == '-') {
            negative = true;
            digits.remove_prefix(1);
        }
        std::uint32_t value = 0;
        const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value, radix);
        if (digits.empty() || error != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
        return negative ? 0u - value : value;
    }
    std::optional<BitPlace> bitSymbol(const std::string& name) override {
        if (const auto it = bits.find(name); it != bits.end()) return it->second;
        return std::nullopt;
    }
};

}  // namespace qel::guiio::test
