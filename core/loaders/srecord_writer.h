// Writes a range of target memory as Motorola S-records: an S0 header, S2
// records of 32 bytes with 24-bit addresses, and an S8 end record.
#pragma once

#include <string>

#include "core/loaders/memory_source.h"
#include "core/loaders/upload_range.h"

namespace qel::core::loaders {

class SRecordWriter {
public:
    explicit SRecordWriter(MemorySource& memory) : memory_(memory) {}

    // True when the file was written, also after Cancel with the records
    // written so far and the end record. False with the current error set
    // for a bad range (nothing created), a file that cannot be created, a
    // failed target read (the file still gets its end record), a failed
    // write (210 with the system's reason; nothing more is read), or a STOP
    // (the records written so far stay, without the end record).
    bool write(const UploadRange& range, const std::string& path);

    static constexpr std::size_t kRecordBytes = 32;

private:
    MemorySource& memory_;
};

}  // namespace qel::core::loaders
