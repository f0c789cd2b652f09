#include "core/loaders/load_cancel_flag.h"

namespace qel::core::loaders {

LoadCancelFlag& loadCancelFlag() {
    static LoadCancelFlag flag;
    return flag;
}

}  // namespace qel::core::loaders
