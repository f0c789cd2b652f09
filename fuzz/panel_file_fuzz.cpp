// The panel files' readers on random input: each line is read as a ".btn"
// and as a ".gof" line, and what was read is saved as a panel saves it and
// read once more: the same items, and the same lines left unread.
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

// What a panel saves: its items, then the lines its reading stopped at, each
// as it stood.
template <class Items>
std::string saved(const std::string& items, const Items& read) {
    std::string text = items;
    for (const std::string& line : read.unread) text.append(line).append("\n");
    return text;
}

// Read, saved and read again: the same items come back and the lines the
// first reading stopped at stop the second one in the same place.
template <class Read, class Write>
void roundTrip(const std::string& input, Read read, Write write) {
    std::istringstream in(input);
    const auto first = read(in);
    const std::string items = write(first.items);
    std::istringstream again(saved(items, first));
    const auto second = read(again);
    if (write(second.items) != items || second.unread != first.unread) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    FuzzEvaluator evaluator;
    qel::guiio::PanelFileReader reader(evaluator);
    roundTrip(input, [&](std::istream& in) { return reader.readButtons(in); },
              [](const std::vector<qel::guiio::GuiInputItem>& items) {
                  return qel::guiio::PanelFileWriter::buttons({items.rbegin(), items.rend()});
              });
    roundTrip(input, [&](std::istream& in) { return reader.readOutputs(in); },
              [](const std::vector<qel::guiio::GuiOutputItem>& items) {
                  return qel::guiio::PanelFileWriter::outputs({items.rbegin(), items.rend()});
              });
    return 0;
}
