// Random bytes as a shortcut-key file (".sck"): a file that decodes writes
// back as bytes that decode to the same bindings, and the reader of the file
// on disk agrees with the decoder.
#include "fuzz/fuzz_input_file.h"
#include "host/frame/shortcuts/shortcut_file.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

using qel::fuzz::check;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::vector<std::uint8_t> bytes(data, data + size);
    ShortcutTable table;
    const auto error = qel::host::decodeShortcuts(bytes, table);
    const std::string& file = qel::fuzz::writeInputFile(data, size);
    ShortcutTable fromFile;
    const auto fileError = qel::host::readShortcutFile(file, fromFile);
    check(bool(fileError) == bool(error));
    if (error) return 0;
    check(fromFile == table);
    ShortcutTable again;
    check(!qel::host::decodeShortcuts(qel::host::encodeShortcuts(table), again));
    check(again == table);
    return 0;
}
