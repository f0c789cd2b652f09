// The file a fuzz target writes each input to, for readers that take a path,
// and the check that ends the run when a property does not hold.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

#include "platform/system/temporary_files.h"

namespace qel::fuzz {

inline void check(bool holds) {
    if (!holds) std::abort();
}

// One file in the temporary folder for the whole run, made at the first
// call. Kept in a static, it is removed when the run ends (the fuzzer's
// end, the replay's return); after a fault, which ends the process at once,
// the removal of the run's own folder takes it (own_temporary_folder.h).
inline const std::string& inputFile() {
    static const system::TemporaryFile file("qelvar-fuzz-input-");
    static const std::string name = file.path().string();
    if (name.empty()) std::abort();
    return name;
}

// The input as the whole of inputFile().
inline const std::string& writeInputFile(const std::uint8_t* data, std::size_t size) {
    std::ofstream out(inputFile(), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    return inputFile();
}

}  // namespace qel::fuzz
