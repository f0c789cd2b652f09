/*
 * Loads a module file by opening it once and reading each part through its own Ieee695Input,
 * placed at the offset the header gives. An offset of 0 means the part is absent. The order
 * matters: the environment part yields the revision flag and the section part the table that the
 * debug reader is given. Format errors are turned into load errors here, so callers see CLoadError
 * and not the reader's own exception.
 */
#include "core/loaders/ieee695/ieee695_reader.h"

#include <sys/stat.h>

#include <cstdio>
#include <memory>

#include "core/loaders/ieee695/ieee695_data_part.h"
#include "core/loaders/ieee695/ieee695_debug_reader.h"
#include "core/loaders/ieee695/ieee695_file_parts.h"
#include "core/loaders/load_error.h"
#include "core/loaders/load_kinds.h"
#include "platform/system/regular_file.h"
#include "platform/system/unique_file.h"

namespace qel::core::loaders {
namespace {

using namespace ieee695;

using File = system::UniqueFile;

// Runs one part; a part that does not read as described fails the load
// with 1552 and the part's name.
template <class Read>
void readPart(const char* name, Read&& read) {
    // Only format errors are translated; a CLoadError thrown inside a part, such as a refused
    // registration, passes through with its own code.
    try {
        read();
    } catch (const Ieee695FormatError&) {
        throw CLoadError(load_errors::kReadFailed, name);
    }
}

// The progress total of the debug information part: up to the next part
// that follows it in the file.
std::uint32_t debugPartSize(const Ieee695PartOffsets& offsets) {
    // With the debug part at 0x400 and the data part at 0x1000 the total is 0xC01. It is 0 when
    // none of the three parts is present.
    for (const int next : {part::kData, part::kTrailer, part::kModuleEnd})
        if (offsets[next] != 0) return offsets[next] - offsets[part::kDebug] + 1;
    return 0;
}

// Where the data part ends at the latest: the nearest part after it.
std::uint64_t dataPartEnd(const Ieee695PartOffsets& offsets, std::uint64_t fileSize) {
    std::uint64_t end = fileSize;
    // Parts need not be stored in table order, so all offsets are compared. Absent parts have
    // offset 0 and drop out by themselves.
    for (const std::uint32_t offset : offsets)
        if (offset > offsets[part::kData] && offset < end) end = offset;
    return end;
}

}  // namespace

bool Ieee695_Load(const std::string& path, std::int32_t crossType, DownloadImage* image) {
    std::string reason;
    const File file(system::openRegularStream(path, reason));
    struct stat status {};
    // The size is asked of the open stream, not the path, so it belongs to the file that is read.
    if (!file || ::fstat(fileno(file.get()), &status) != 0)
        throw CLoadError(load_errors::kCannotOpen);
    const auto size = static_cast<std::uint64_t>(status.st_size);

    Ieee695PartOffsets offsets{};
    try {
        Ieee695Input header(file.get(), size, 0);
        offsets = Ieee695_ReadHeader(header);
    } catch (const Ieee695FormatError&) {
        throw CLoadError(load_errors::kBrokenFile);
    }

    bool revisionF = false;
    if (offsets[part::kEnvironment] != 0)
        readPart(part_name::kEnvironment, [&] {
            Ieee695Input in(file.get(), size, offsets[part::kEnvironment]);
            revisionF = Ieee695_ReadEnvironment(in);
        });

    // When this is false the section table stays empty, but the debug reader still receives it.
    const bool programHere = crossType != kCrossTypeWithIeee;
    Ieee695SectionTable sections;
    if (programHere && offsets[part::kSections] != 0)
        readPart(part_name::kSections, [&] {
            Ieee695Input in(file.get(), size, offsets[part::kSections]);
            sections = Ieee695_ReadSections(in);
        });
    if (programHere && offsets[part::kExternals] != 0)
        readPart(part_name::kExternals, [&] {
            Ieee695Input in(file.get(), size, offsets[part::kExternals]);
            Ieee695_ReadExternals(in);
        });

    if (offsets[part::kDebug] != 0)
        readPart(part_name::kDebug, [&] {
            Ieee695Input in(file.get(), size, offsets[part::kDebug]);
            Ieee695DebugReader(in, sections, crossType, revisionF).read(debugPartSize(offsets));
        });

    if (programHere && image && offsets[part::kData] != 0)
        readPart(part_name::kData, [&] {
            Ieee695Input in(file.get(), size, offsets[part::kData]);
            Ieee695_ReadDataPart(in, *image, dataPartEnd(offsets, size));
        });
    // Every failure leaves as an exception, so there is no false result.
    return true;
}

}  // namespace qel::core::loaders
