#include "addins/rtos/library/target_values.h"

#include "addins/rtos/library/rtos_library.h"
#include "host/frame/app/document_listeners.h"
#include "host/frame/app/vqb_doc.h"

#include <optional>
#include <unordered_map>

namespace qel::rtos {

int bytesToValues(std::span<const std::uint8_t> bytes, int count, int size, bool bigEndian,
                  std::uint32_t* values) {
    if (size < 1 || size > 4 || count < 0) return 0;
    if (bytes.size() < static_cast<std::size_t>(count) * static_cast<std::size_t>(size)) return 0;
    for (int i = 0; i < count; ++i) {
        const std::uint8_t* first = bytes.data() + static_cast<std::size_t>(i) * size;
        std::uint32_t value = 0;
        for (int b = 0; b < size; ++b) {
            const std::uint8_t byte = bigEndian ? first[b] : first[size - 1 - b];
            value = (value << 8) | byte;
        }
        values[i] = value;
    }
    return 1;
}

namespace {
bool targetIsBigEndian() {
    const RtosLibrary& library = rtosLibrary();
    return library.bound() && library.core().IN1_Get_mcu_info(kMcuByteOrderQuery) == kMcuBigEndian;
}
}  // namespace

int BytesToValues(const std::uint8_t* bytes, int count, int size, std::uint32_t* values) {
    if (size < 1 || size > 4 || count < 0 || !bytes) return 0;
    const std::size_t length = static_cast<std::size_t>(count) * static_cast<std::size_t>(size);
    return bytesToValues({bytes, length}, count, size, targetIsBigEndian(), values);
}

std::uint32_t targetValue(const std::uint8_t* bytes, int size) {
    std::uint32_t value = 0;
    BytesToValues(bytes, 1, size, &value);
    return value;
}

namespace {

constexpr long kProgramLoaded = 1010;

// Value to the first label of that value; the views would otherwise walk
// every label for every cell of every paint. It listens to the document
// itself, so a load empties it once, before any window redraws; its
// registration goes with it, when the library is unloaded or the program
// ends, and keeps the listener list for that.
struct LabelCache final : CVqbDocView {
    bool filled = false;
    std::unordered_map<std::uint32_t, std::string> first;
    std::optional<host::DocumentListening> listening;

    void OnUpdate(CVqbDocView*, long hint, void*) override {
        if (hint == kProgramLoaded) forget();
    }
    void forget() {
        filled = false;
        first.clear();
    }
    void fill() {
        if (!listening) listening.emplace(this);
        first.clear();
        filled = true;
        const RtosLibrary& library = rtosLibrary();
        if (!library.bound()) return;
        const char* name = nullptr;
        std::uint32_t value = 0;
        for (std::int32_t mode = 2; library.core().LOAD_GlobalSymToVal(0, &name, &value, mode); mode = 3) {
            if (name) first.try_emplace(value, name);
        }
    }
};

LabelCache& labelCache() {
    static LabelCache cache;
    return cache;
}

}  // namespace

std::optional<std::string> FindLabelByValue(std::uint32_t value) {
    LabelCache& cache = labelCache();
    if (!cache.filled) cache.fill();
    const auto found = cache.first.find(value);
    if (found == cache.first.end()) return std::nullopt;
    return found->second;
}

int FindLabelByValue(std::uint32_t value, std::string& name) {
    std::optional<std::string> found = FindLabelByValue(value);
    if (!found) return 0;
    name = std::move(*found);
    return 1;
}

void forgetLabels() { labelCache().forget(); }

}  // namespace qel::rtos
