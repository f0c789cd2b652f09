// The LOAD_ exports that save a range of target memory to a file.
#include "core/api/load.h"

#include "core/loaders/binary_writer.h"
#include "core/loaders/export_guard.h"
#include "core/loaders/intel_hex_writer.h"
#include "core/loaders/srecord_writer.h"
#include "core/loaders/target_memory_source.h"
#include "core/target/target_work_gate.h"
#include "platform/window/target_work.h"

using namespace qel::core::loaders;

namespace {

template <class Writer>
std::int32_t upload(std::uint32_t start, std::uint32_t end, const char* path) {
    return guardedExport(0, [&] {
        if (qel::core::refusedInsideTargetWork()) return 0;
        const qel::win::TargetWork work;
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
