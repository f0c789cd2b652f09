// The LOAD_ exports that load a program and keep its tables.
#include "core/api/load.h"

#include "core/loaders/export_guard.h"
#include "core/loaders/load_file_settings.h"
#include "core/loaders/load_pipeline.h"

using namespace qel::core::loaders;

namespace {
// A null pointer from the caller becomes an empty string, because a std::string cannot be built
// from null.
std::string text(const char* s) { return s ? s : ""; }
}  // namespace

extern "C" {

std::int32_t LOAD_File(const char* path, const char* searchPath, std::int32_t kind,
                       std::int32_t fileType, std::int32_t crossType,
                       const std::uint32_t* startAddress, std::int32_t onDemand,
                       const char* tempDir, const char* productName) {
    return guardedExport(0, [&] {
        LoadArguments load;
        load.path = text(path);
        load.searchPath = text(searchPath);
        load.kind = loadKindOf(kind);
        // The kind is kept twice: code 12 loads as HexImage, yet 12 is the number recordLoad hands
        // on with the load file's path.
        load.kindAsGiven = kind;
        load.fileType = fileType;
        load.crossType = crossType;
        // Null leaves the field untouched, so a caller can still pass address 0 as a real start
        // address.
        if (startAddress) load.startAddress = *startAddress;
        load.onDemand = onDemand != 0;
        load.tempDir = text(tempDir);
        load.productName = text(productName);
        return loadPipeline().load(load) ? 1 : 0;
    });
}

std::int32_t LOAD_File2(const char* path, std::int32_t kind) {
    return guardedExport(0, [&] {
        return loadPipeline().load(argumentsFromSettings(text(path), kind)) ? 1 : 0;
    });
}

std::int32_t LOAD_Init() {
    return guardedExport(0, [] { return loadPipeline().init() ? 1 : 0; });
}

std::int32_t LOAD_Inval() {
    // Goes through closeLoadLayer rather than inval(), so a call during exit, after the tables are
    // destroyed, leaves them alone and still returns 1.
    return guardedExport(1, [] {
        closeLoadLayer();
        return 1;
    });
}

std::int32_t LOAD_Close() {
    return guardedExport(1, [] {
        closeLoadLayer();
        return 1;
    });
}

// Still 1 while the final events are sent, since the session clears the flag after them.
std::int32_t LOAD_IsLoading() { return loadPipeline().isLoading() ? 1 : 0; }

}
