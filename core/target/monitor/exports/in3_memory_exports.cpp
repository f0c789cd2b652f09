// Memory, download, coverage and RAM-monitor commands, as exported.
#include "core/api/in3.h"
#include "core/target/monitor/exports/export_support.h"
#include "core/target/monitor/monitor.h"

#include <algorithm>

using namespace qel::core::monitor;

extern "C" {

// Turns C-style memory, download, coverage and RAM-monitor calls into calls on the monitor's
// command objects. Block arguments become spans, empty when the pointer is null or the length is
// not positive. In/out values are loaded into locals, with a default for a null pointer, then
// passed by reference and stored back once the result is ok, so a failed command leaves the
// caller's variables alone. The result is flattened to one character by exported().
char in3_DUMP(std::uint32_t address, char access, std::int32_t count, std::uint8_t* destination) {
    // Access '1' takes two bytes per unit, so a count of 16 needs a 32-byte destination. The count
    // is widened before doubling because 0x40000000 units would overflow 32 bits.
    const std::int64_t bytes = access == '1' ? 2 * std::int64_t(count) : count;
    return exported(monitor().memory.dump(address, access, count, buffer(destination, bytes)));
}

char in3_FILL(std::uint32_t address, std::int32_t count, char access, std::uint32_t value) {
    return exported(monitor().memory.fill(address, count, access, value));
}

char in3_MOVE(std::uint32_t source, std::uint32_t destination, std::int32_t count) {
    return exported(monitor().memory.move(source, destination, count));
}

char in3_DWNH(std::uint32_t address, std::int32_t count, const std::uint8_t* data,
              std::int32_t mode) {
    // The count travels only as the span's length, so null data with a count of 100 reaches the
    // command as an empty block.
    return exported(monitor().download.program(address, buffer(data, count), mode));
}

char in3_MONP(std::uint32_t address, std::int32_t count, const std::uint8_t* data,
              std::int32_t mode) {
    return exported(monitor().download.monitorProgram(address, buffer(data, count), mode));
}

char in3_MONP_burst(std::uint32_t address, std::int32_t count, const std::uint8_t* data,
                    std::int32_t mode, std::int32_t* flushed) {
    // A null flushed pointer counts as not flushed.
    bool wasFlushed = load(flushed) != 0;
    const CommandResult result = monitor().download.monitorBurst(address, buffer(data, count), mode, wasFlushed);
    // Stored whatever the result, unlike the other outputs here, so the caller's flag follows the
    // burst even when the command fails.
    store(flushed, std::int32_t(wasFlushed ? 1 : 0));
    return exported(result);
}

char in3_cmd_1F(std::uint32_t* address, char rw) {
    std::uint32_t a = load(address);
    const CommandResult state = monitor().memory.resetVector(a, rw);
    if (state.ok()) store(address, a);
    return exported(state);
}

char in3_cmd_15(std::int32_t* monitorBank, char* mode, std::int32_t* values, char* attributes,
                std::int32_t areas, char rw) {
    EmulationMemorySetting setting;
    setting.monitorBank = load(monitorBank);
    setting.mode = load(mode, '0');
    // The clamp only keeps the loop inside the setting's arrays. The command still gets the
    // caller's own areas value, so an out-of-range number is not hidden from it.
    const auto n = static_cast<std::size_t>(
        std::clamp<std::int32_t>(areas, 0, EmulationMemorySetting::kAreas));
    for (std::size_t i = 0; i < n; ++i) {
        // The two arrays are optional independently: a missing one is filled with 0 or '0' for the
        // areas in use.
        setting.values[i] = values ? values[i] : 0;
        setting.attributes[i] = attributes ? attributes[i] : '0';
    }
    const CommandResult state = monitor().memory.emulationMemory(setting, areas, rw);
    // Values go back only when rw is '1'; with another rw the caller's variables stay as they
    // were, even on success.
    if (state.ok() && rw == '1') {
        store(monitorBank, setting.monitorBank);
        store(mode, setting.mode);
        // The whole array is copied, not just the first areas entries, so a non-null pointer needs
        // room for the full setting.
        if (values) std::copy(setting.values.begin(), setting.values.end(), values);
        if (attributes) std::copy(setting.attributes.begin(), setting.attributes.end(), attributes);
    }
    return exported(state);
}

char in3_cmd_F1(char* sizeCode) {
    char c = '0';
    const CommandResult state = monitor().memory.emulationMemorySize(c);
    if (state.ok()) store(sizeCode, c);
    return exported(state);
}

char in3_CVA(std::uint32_t start, std::uint32_t end, std::int32_t* count) {
    std::int32_t n = 0;
    const CommandResult state = monitor().coverage.count(start, end, n);
    if (state.ok()) store(count, n);
    return exported(state);
}

char in3_CVM(char* c, std::int32_t* value, char rw) {
    // The mode falls back to '0', the character, because a plain load would give the zero byte.
    char mode = load(c, '0');
    std::int32_t v = load(value);
    const CommandResult state = monitor().coverage.mode(mode, v, rw);
    if (state.ok()) {
        store(c, mode);
        store(value, v);
    }
    return exported(state);
}

char in3_CVDO(std::uint32_t address, std::int32_t bits, std::uint8_t* destination) {
    // Eight bits fill one byte, so 64 bits need 8 bytes of destination. The division drops a
    // remainder: fewer than 8 bits gives an empty span.
    return exported(monitor().coverage.read(address, bits, buffer(destination, bits / 8)));
}

std::int32_t in3_CVDO_raw(std::uint32_t address, std::int32_t bits, std::uint8_t* destination,
                          std::int32_t capacity) {
    const auto stored = monitor().coverage.readRaw(address, bits, buffer(destination, capacity));
    // The return value is a count, not a state character, and -1 marks failure so that it stays
    // distinct from a successful 0.
    return stored ? static_cast<std::int32_t>(*stored) : -1;
}

char in3_CVDI(std::uint32_t address, std::int32_t length, const std::uint8_t* data) {
    return exported(monitor().coverage.write(address, buffer(data, length)));
}

char in3_CVDI_raw(std::uint32_t address, std::int32_t length, const std::uint8_t* data) {
    return exported(monitor().coverage.writeRaw(address, buffer(data, length)));
}

char in3_CVCL() { return exported(monitor().coverage.clear()); }

char in3_RRMB(std::uint32_t* base, char rw) {
    std::uint32_t b = load(base);
    const CommandResult state = monitor().ramMonitor.base(b, rw);
    if (state.ok()) store(base, b);
    return exported(state);
}

char in3_RRMO(std::int32_t* offset, std::int32_t* length, char rw) {
    std::int32_t o = load(offset);
    std::int32_t l = load(length);
    const CommandResult state = monitor().ramMonitor.area(o, l, rw);
    if (state.ok()) {
        store(offset, o);
        store(length, l);
    }
    return exported(state);
}

char in3_RRMI() { return exported(monitor().ramMonitor.clear()); }

char in3_RRMD(std::uint8_t* data, std::uint8_t* attributes, std::int32_t capacity) {
    // One capacity bounds both buffers, but each is tested for null by itself, so leaving one out
    // empties only that span.
    return exported(monitor().ramMonitor.data(buffer(data, capacity), buffer(attributes, capacity)));
}

}
