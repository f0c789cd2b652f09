// What the kernel-state window needs of the target and the host: symbols,
// memory, the program counter, the byte order, expressions, labels and the
// error display. The window runs on the core (CoreKernelTarget); tests and
// the fuzzer give it targets of their own.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace qel::rtos {

class KernelTarget {
public:
    virtual ~KernelTarget() = default;
    // A symbol's value, symbols before labels; none when missing.
    virtual std::optional<std::uint32_t> symbol(const char* name) = 0;
    // The current object's name; none when there is none.
    virtual std::optional<std::string> currentObject() = 0;
    virtual bool setObjectScope(const char* name) = 0;
    virtual std::optional<std::uint32_t> programCounter() = 0;
    // Raw bytes through the core's read cache.
    virtual bool read(std::uint32_t address, std::uint32_t count, std::uint8_t* buffer) = 0;
    // One value of size bytes in the target's byte order.
    virtual bool readValue(std::uint32_t address, std::uint32_t size, std::uint32_t& value) = 0;
    virtual bool writeValue(std::uint32_t address, std::uint32_t size, std::uint32_t value) = 0;
    virtual bool bigEndian() = 0;
    // The highest target address.
    virtual std::uint32_t topAddress() = 0;
    virtual std::optional<std::uint32_t> evaluate(const std::string& text, int radix) = 0;
    virtual std::optional<std::string> labelAt(std::uint32_t value) = 0;
    // Shows an error of the error table, or the core's current error.
    virtual void showError(int number) = 0;
    virtual void showCurrentError() = 0;
};

// The target of the desktop program: the bound core and the host's error
// display.
KernelTarget& coreKernelTarget();

}  // namespace qel::rtos
