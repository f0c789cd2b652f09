// The kernel-state window's model on a memory-backed target whose whole
// state comes from the input: counts and switches, where each kernel table
// lies, and the bytes of target memory. A snapshot, every mode's rows, the
// status texts, the tip of every task and every task's context listing
// must neither crash nor read outside the image, and every walk must end.
#include "addins/rtos/kernel/kernel_view_model.h"
#include "addins/rtos/kernel/task_context_reader.h"
#include "addins/rtos/library/rtos_library.h"

#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace qel::rtos {
// No core is bound here: labels are never found and the order is the
// little-endian one.
RtosLibrary& rtosLibrary() {
    static RtosLibrary library;
    return library;
}
}  // namespace qel::rtos

namespace {

using namespace qel::rtos;

constexpr std::uint32_t kBase = 0x4000;

class MemoryTarget final : public KernelTarget {
public:
    std::map<std::string, std::uint32_t> symbols;
    std::vector<std::uint8_t> memory;
    bool big = false;
    long reads = 0;

    std::optional<std::uint32_t> symbol(const char* name) override {
        const auto found = symbols.find(name);
        if (found == symbols.end()) return std::nullopt;
        return found->second;
    }
    std::optional<std::string> currentObject() override { return std::nullopt; }
    bool setObjectScope(const char*) override { return false; }
    std::optional<std::uint32_t> programCounter() override { return 0x100; }
    bool read(std::uint32_t address, std::uint32_t count, std::uint8_t* buffer) override {
        ++reads;
        if (address < kBase || address - kBase > memory.size() || count > memory.size() - (address - kBase)) {
            return false;
        }
        std::memcpy(buffer, memory.data() + (address - kBase), count);
        return true;
    }
    bool readValue(std::uint32_t address, std::uint32_t size, std::uint32_t& value) override {
        std::uint8_t bytes[4] = {};
        if (size < 1 || size > 4 || !read(address, size, bytes)) return false;
        value = 0;
        for (std::uint32_t i = 0; i < size; ++i) {
            value = (value << 8) | bytes[big ? i : size - 1 - i];
        }
        return true;
    }
    bool writeValue(std::uint32_t, std::uint32_t, std::uint32_t) override { return false; }
    bool bigEndian() override { return big; }
    std::uint32_t topAddress() override { return 0xFFFFFF; }
    std::optional<std::uint32_t> evaluate(const std::string& text, int) override {
        if (text.empty() || text.size() > 3) return std::nullopt;
        return static_cast<std::uint32_t>(std::strtoul(text.c_str(), nullptr, 10));
    }
    std::optional<std::string> labelAt(std::uint32_t) override { return std::nullopt; }
    void showError(int) override {}
    void showCurrentError() override {}
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 100) return 0;
    MemoryTarget target;
    const char* const counts[] = {"__NUM_TSK", "__NUM_PRI", "__NUM_FLG", "__NUM_SEM",
                                  "__NUM_MBX", "__NUM_CYH", "__NUM_ALH", "__NUM_MPL"};
    for (int i = 0; i < 8; ++i) target.symbols[counts[i]] = data[i];
    target.symbols["USE_SYSTEM_TIME"] = data[8] & 1;
    target.symbols["USE_TIMER"] = data[9] & 1;
    target.symbols["__KN_TIMEOUT"] = data[10] & 1;
    target.symbols["FAR_MSG_MODEL"] = data[11] & 3;
    target.symbols["__KN_HEAPSIZE"] = data[12] & 1 ? std::uint32_t{data[13]} << 4 : 0;
    target.big = (data[14] & 1) != 0;
    target.symbols["kn_version"] = 0x1200;
    target.symbols["__SYS_INITIAL"] = 0;
    target.symbols["__END_INIT"] = 0;
    target.symbols["__DBG_MODE"] = kBase;
    // Each table at an offset of the image the input chooses.
    for (std::size_t t = 0; t < kKnTables; ++t) {
        const std::uint32_t offset = (std::uint32_t{data[16 + 2 * t]} << 8 | data[17 + 2 * t]) & 0x3FFF;
        target.symbols[tableInfo(static_cast<KnTable>(t)).symbol] = kBase + offset;
    }
    target.memory.assign(data, data + std::min<std::size_t>(size, 0x4000));
    target.memory[0] |= 0x80;  // the kernel's data is marked usable

    static char document = 0;
    KernelViewModel model(target);
    model.Initialize(reinterpret_cast<CVqbDoc*>(&document), true);
    model.SetMetrics(8, 16);
    model.CalcColumnPixelWidths();
    model.LayoutColumns();
    model.OnSize(640, 200, false);
    for (int mode = 0; mode < kViewModes; ++mode) {
        model.SetMode(mode);
        for (int r = 0; r < model.RowCount(); ++r) {
            if (!model.RowTexts(r)) __builtin_trap();
        }
        (void)model.HotSpotsShown();
        model.VScroll(kBottom, 0);
        model.HScroll(kPageDown, 0);
    }
    (void)model.Status();
    TaskContextReader reader;
    reader.Init(nullptr, &model.Info(), &model.Tasks());
    for (std::uint32_t task = 0; task <= 256; ++task) {
        (void)model.Tip().BuildLines(task);
        (void)reader.View(std::to_string(task));
    }
    // A bounded read count: one per table, one per ring and per free block.
    if (target.reads > 20000) __builtin_trap();
    return 0;
}
