/*
 * Turns target memory or given bytes into address, object code, instruction and listing texts held
 * in the object's fixed buffers. The memory calls first fill a bounded byte window and hand it to
 * translate, which decodes it, writes three of the texts and moves the caller's address forward.
 * The listing line is put together from those three texts and the label, so it is built only after
 * a successful translation.
 */
#include "core/asm/disassembler.h"

#include "core/asm/instruction_text.h"
#include "core/asm/listing_line.h"
#include "core/target/error_state.h"

#include <algorithm>
#include <cstdio>
#include <string>

namespace qel::asm_ {
namespace {

// Listing lines of targets with capability 1031 stop below this address.
constexpr std::uint32_t kListingAddressLimit = 0x10000;

// Copies a text into a fixed buffer, cut to fit, always terminated.
template <std::size_t N>
void store(std::array<char, N>& buffer, std::string_view text) {
    const std::size_t count = std::min(text.size(), N - 1);
    std::copy_n(text.data(), count, buffer.data());
    buffer[count] = '\0';
}

std::string hexBytesText(std::span<const std::uint8_t> bytes) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string text;
    text.reserve(bytes.size() * 2);
    for (std::uint8_t byte : bytes) {
        text += kDigits[byte >> 4];
        text += kDigits[byte & 0xF];
    }
    return text;
}

}  // namespace

Disassembler::Disassembler(DisassemblyServices& services) : services_(&services) {
    store(title_, kListingTitle);
}

// The map is asked only about the following byte, so the first one is read unchecked and its
// failure becomes the result. Reaching the end of the map is a success with a smaller count,
// whereas a failed read at a later byte fails the whole call.
int Disassembler::readWindow(std::uint32_t address, Window& window) {
    window.count = 0;
    for (std::size_t i = 0; i < window.bytes.size(); ++i) {
        const std::uint32_t at = address + static_cast<std::uint32_t>(i);
        const int result = services_->readByte(at, window.bytes[i]);
        if (result != 1) return result;
        ++window.count;
        if (!services_->isMapped(at + 1)) break;
    }
    return 1;
}

int Disassembler::translate(std::uint32_t& address, std::span<const std::uint8_t> bytes) {
    const std::uint32_t start = address;
    const Instruction instruction = decode(bytes, start);
    // A truncated instruction returns before the text buffers or the address change, so both keep
    // their earlier contents.
    if (instruction.status == DecodeStatus::Truncated) {
        core::errorState().raise(kErrorUndecodable);
        return 0;
    }
    const LabelLookup labels = [this](std::uint32_t target) { return services_->labelAt(target); };
    store(instructionText_, asm_::instructionText(instruction, labels));

    char addressText[kAddressTextSize];
    std::snprintf(addressText, sizeof addressText, "%06X", static_cast<unsigned>(start));
    store(addressText_, addressText);

    // first() needs a count no larger than the span, hence the limit by bytes.size().
    const std::size_t codeBytes =
        std::min({static_cast<std::size_t>(instruction.length), bytes.size(), kMaxCodeBytes});
    store(codeText_, hexBytesText(bytes.first(codeBytes)));

    address = instruction.next();
    return 1;
}

int Disassembler::disassembleMemory(std::uint32_t& address) {
    const int read = readWindow(address, window_);
    if (read != 1) return read;
    return translate(address, window_.view());
}

Disassembler::ListingResult Disassembler::listingLine(std::uint32_t& address) {
    if (address >= kListingAddressLimit && services_->refusesHighListingAddresses()) {
        core::errorState().raise(kErrorUndecodable);
        return {0, false};
    }
    const int read = readWindow(address, window_);
    if (read != 1) return {read, false};
    // Looked up before translate, which moves address on to the next instruction.
    const std::optional<std::string> label = services_->labelAt(address);
    const int result = translate(address, window_.view());
    if (result == 1) {
        store(line_, asm_::listingLine(addressText_.data(), codeText_.data(),
                                       label.value_or(std::string()), instructionText_.data()));
    }
    return {result, true};
}

Disassembler& disassembler() {
    static Disassembler instance(coreDisassemblyServices());
    return instance;
}

}  // namespace qel::asm_
