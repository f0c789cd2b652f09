// The file a fuzz target writes each input to, for readers that take a path,
// and the check that ends the run when a property does not hold.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

namespace qel::fuzz {

inline void check(bool holds) {
    if (!holds) std::abort();
}

// One file under /tmp for the whole run, made at the first call.
inline const std::string& inputFile() {
    static const std::string name = [] {
        char pattern[] = "/tmp/qelvar-fuzz-input-XXXXXX";
        const int fd = ::mkstemp(pattern);
        if (fd < 0) std::abort();
        ::close(fd);
        return std::string(pattern);
    }();
    return name;
}

// The input as the whole of inputFile().
inline const std::string& writeInputFile(const std::uint8_t* data, std::size_t size) {
    std::ofstream out(inputFile(), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    return inputFile();
}

}  // namespace qel::fuzz
