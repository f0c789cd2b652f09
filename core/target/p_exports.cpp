/*
 * Exposes file and console calls as C functions around PortableFile and the console text helpers.
 * P_fopen hands out a heap record that P_fread uses and P_fclose destroys, so a handle must not be
 * used after closing. Bad handles are turned away by value before the record is touched.
 */
#include "core/api/p.h"
#include "core/target/console_message.h"
#include "core/target/core_frame.h"
#include "core/target/portable_file.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>

struct PFileRecord {
    explicit PFileRecord(qel::core::PortableFile opened) : file(std::move(opened)) {}
    qel::core::PortableFile file;
};

namespace {

using qel::core::PortableFile;

// The values -1, -2 and -3 are reserved stream values that no call may touch.
bool reservedOrNull(const PFileRecord* file) {
    const auto value = reinterpret_cast<std::intptr_t>(file);
    return file == nullptr || (value >= -3 && value <= -1);
}

}  // namespace

extern "C" {

PFileRecord* P_fopen(const char* path, const char* mode) {
    if (!path || !mode) return nullptr;
    auto file = PortableFile::open(path, mode);
    if (!file) return nullptr;
    // Ownership passes to the caller here and returns only through P_fclose.
    return std::make_unique<PFileRecord>(std::move(*file)).release();
}

std::size_t P_fread(void* buffer, std::size_t itemSize, std::size_t itemCount,
                    PFileRecord* file) {
    if (reservedOrNull(file) || !buffer) return 0;
    // Rejects a product that would wrap and make the span shorter than the items requested;
    // testing itemSize first avoids dividing by zero.
    if (itemSize != 0 && itemCount > SIZE_MAX / itemSize) return 0;
    const std::span out(static_cast<std::byte*>(buffer), itemSize * itemCount);
    return file->file.read(out, itemSize, itemCount);
}

std::int32_t P_fclose(PFileRecord* file) {
    // Null must be tested first, because reservedOrNull also accepts it and would turn this 1 into
    // -1.
    if (file == nullptr) return 1;
    if (reservedOrNull(file)) return -1;
    // Frees the record on return even when close fails.
    const std::unique_ptr<PFileRecord> owned(file);
    return owned->file.close() ? 0 : -1;
}

std::int32_t P_printf(const char* format, ...) {
    std::va_list arguments;
    va_start(arguments, format);
    const std::string text = qel::core::formatConsoleText(format, arguments);
    va_end(arguments);
    qel::core::showConsoleText(text, "printf(...)");
    return static_cast<std::int32_t>(text.size());
}

std::int32_t P_exit(std::int32_t code) {
    return qel::core::showConsoleText(std::to_string(code), "exit(...)");
}

std::int32_t P_SetInstance(qel::ModuleHandle instance) {
    qel::core::coreFrame().setInstance(instance);
    return 1;
}

}
