// Writes a range of target memory as raw bytes.
#pragma once

#include <string>

#include "core/loaders/memory_source.h"
#include "core/loaders/upload_range.h"

namespace qel::core::loaders {

class BinaryWriter {
public:
    explicit BinaryWriter(MemorySource& memory) : memory_(memory) {}

    // True when the file was written, also after Cancel with the bytes
    // written so far. False with the current error set for a bad range
    // (nothing created), a file that cannot be created, a failed target
    // read, a short write, or a STOP (the bytes written so far stay).
    bool write(const UploadRange& range, const std::string& path);

    static constexpr std::size_t kPieceBytes = 1024;

private:
    MemorySource& memory_;
};

}  // namespace qel::core::loaders
