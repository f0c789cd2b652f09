#include "core/target/target_work_gate.h"

#include "platform/window/target_turn.h"

#include <memory>

namespace qel::core {
namespace {

// A handler that runs below target work (whatever pump delivered it) raises
// errors of its own for its refused or failed calls; when it returns, the
// work's current error is as it was. Registered while the library is loaded.
class NestedErrorsKept {
public:
    NestedErrorsKept() {
        win::setNestedDeliveryHook([] {
            auto saved = std::make_shared<const SavedErrorState>(errorState());
            return [saved] { saved->restore(errorState()); };
        });
    }
    ~NestedErrorsKept() { win::setNestedDeliveryHook({}); }
    NestedErrorsKept(const NestedErrorsKept&) = delete;
    NestedErrorsKept& operator=(const NestedErrorsKept&) = delete;
};

const NestedErrorsKept nestedErrorsKept;

}  // namespace
}  // namespace qel::core
