// Debug > Scope: the program's objects to choose the current one from, the
// object that is current now, and making the chosen one current. The symbol
// layer's names are shown natively; the stored name is what it is given back.
#pragma once

#include "host/frame/app/core_functions.h"
#include "host/frame/dialogs/dialog_errors.h"
#include "platform/portable_types.h"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace qel::host {

struct ScopeObject {
    std::string stored;
    std::string shown;
};

class QEL_EXPORT ObjectScope {
public:
    ObjectScope(const CoreFunctions& core, DialogErrors errors) : core_(core), errors_(std::move(errors)) {}

    // Every object of the program, in the symbol layer's order.
    std::vector<ScopeObject> objects() const;
    // Where the current object stands among `objects`; none without one.
    std::optional<std::size_t> current(const std::vector<ScopeObject>& objects) const;
    // Makes the object current; a refusal shows the core's error.
    bool choose(const std::string& stored) const;

private:
    const CoreFunctions& core_;
    DialogErrors errors_;
};

}  // namespace qel::host
