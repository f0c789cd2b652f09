// The panel files' readers on random input: each line is read as a ".btn"
// and as a ".gof" line, and what was read is written and read once more.
#include "addins/guiio/model/panel_file_reader.h"
#include "addins/guiio/model/panel_file_writer.h"

#include <charconv>
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

namespace {

// Numbers in the radix given; "bit<n>" names bit n of address 0x100.
class FuzzEvaluator : public qel::guiio::PanelEvaluator {
public:
    std::optional<std::uint32_t> evaluate(const std::string& text, int radix) override {
        std::uint32_t value = 0;
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, radix);
        if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
        return value;
    }
    std::optional<qel::guiio::BitPlace> bitSymbol(const std::string& name) override {
        if (name.rfind("bit", 0) != 0) return std::nullopt;
        const auto bit = evaluate(name.substr(3), 10);
        if (!bit) return std::nullopt;
        return qel::guiio::BitPlace{*bit, 0x100};
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    FuzzEvaluator evaluator;
    qel::guiio::PanelFileReader reader(evaluator);
    {
        std::istringstream in(input);
        const auto read = reader.readButtons(in);
        const std::vector<qel::guiio::GuiInputItem> newestFirst(read.items.rbegin(), read.items.rend());
        std::istringstream again(qel::guiio::PanelFileWriter::buttons(newestFirst));
        (void)reader.readButtons(again);
    }
    {
        std::istringstream in(input);
        const auto read = reader.readOutputs(in);
        const std::vector<qel::guiio::GuiOutputItem> newestFirst(read.items.rbegin(), read.items.rend());
        std::istringstream again(qel::guiio::PanelFileWriter::outputs(newestFirst));
        (void)reader.readOutputs(again);
    }
    return 0;
}
