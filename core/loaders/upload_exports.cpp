// The LOAD_ exports that save a range of target memory to a file.
#include "core/api/load.h"

#include "core/loaders/binary_writer.h"
#include "core/loaders/export_guard.h"
#include "core/loaders/intel_hex_writer.h"
#include "core/loaders/srecord_writer.h"
#include "core/loaders/target_memory_source.h"
#include "core/target/target_work_gate.h"

using namespace qel::core::loaders;

namespace {

template <class Writer>
std::int32_t upload(std::uint32_t start, std::uint32_t end, const char* path) {
    return guardedExport(0, [&] {
        // Begun by a handler below other target work, it is refused before
        // anything is read or the file is touched.
        const qel::core::WorkTurn turn;
        if (!turn) return 0;
        TargetMemorySource memory;
        return Writer(memory).write(UploadRange{start, end}, path ? path : "") ? 1 : 0;
    });
}

}  // namespace

extern "C" {

std::int32_t LOAD_UploadMot(std::uint32_t start, std::uint32_t end, const char* path) {
    return upload<SRecordWriter>(start, end, path);
}

std::int32_t LOAD_UploadHex(std::uint32_t start, std::uint32_t end, const char* path) {
    return upload<IntelHexWriter>(start, end, path);
}

std::int32_t LOAD_UploadBin(std::uint32_t start, std::uint32_t end, const char* path) {
    return upload<BinaryWriter>(start, end, path);
}

}
