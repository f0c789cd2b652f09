// The IEEE-695 reader as the dispatcher calls it.
#include "core/loaders/ieee695/ieee695_reader.h"
#include "core/loaders/reader_entries.h"

namespace qel::core::loaders {

bool readIeee695File(const std::string& path, std::int32_t crossType, DownloadImage* image) {
    return Ieee695_Load(path, crossType, image);
}

}  // namespace qel::core::loaders
