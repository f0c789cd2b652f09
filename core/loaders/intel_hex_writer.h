// Writes a range of target memory as Intel HEX: data records of 16 bytes,
// extended segment records (02) below 1 MB and this system's extended 64 KB
// page records (FF) above, and the end record.
#pragma once

#include <string>

#include "core/loaders/memory_source.h"
#include "core/loaders/upload_range.h"

namespace qel::core::loaders {

class IntelHexWriter {
public:
    explicit IntelHexWriter(MemorySource& memory) : memory_(memory) {}

    // True when the file was written, also after Cancel with the records
    // written so far and the end record. False with the current error set
    // for a bad range (nothing created), a file that cannot be created, a
    // failed target read (the file gets its end record), a failed write (210
    // with the system's reason; nothing more is read), or a STOP (the
    // records written so far stay, without the end record).
    bool write(const UploadRange& range, const std::string& path);

    static constexpr std::size_t kRecordBytes = 16;

private:
    MemorySource& memory_;
};

}  // namespace qel::core::loaders
