// Feeds arbitrary bytes to the ELF reader with file type 2 and the DWARF 1.1
// readers behind it, patched onto the tests' DWARF 1.1 program (one seed per
// byte order): every input must end in success or a CLoadError, never a
// crash, a hang, a leak or a stray access.
#include "dwarf1_builder.h"
#include "elf_fuzz_support.h"

namespace {

using qel::core::loaders::ByteOrder;

const std::vector<std::uint8_t>& seed(ByteOrder order) {
    static const std::vector<std::uint8_t> little =
        qel::test::dwarf1::dwarf1Elf(ByteOrder::Little, qel::test::dwarf1::dwarf1Program(ByteOrder::Little)).bytes;
    static const std::vector<std::uint8_t> big =
        qel::test::dwarf1::dwarf1Elf(ByteOrder::Big, qel::test::dwarf1::dwarf1Program(ByteOrder::Big)).bytes;
    return order == ByteOrder::Little ? little : big;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The length's parity chooses the byte order, so either seed is reached.
    const ByteOrder order = size % 2 == 0 ? ByteOrder::Little : ByteOrder::Big;
    qel::fuzz::loadInBothImageModes(qel::fuzz::patchedFile(seed(order), data, size),
                                    qel::core::loaders::kFileTypeElfDwarf1);
    return 0;
}
