// The library's one state object: the bound core functions, whether the
// binding succeeded, and the document template of each window kind.
#pragma once

#include "addins/rtos/library/core_functions.h"
#include "addins/rtos/library/window_kinds.h"

#include <array>

class CVqbDocTemplate;

namespace qel::rtos {

class RtosLibrary {
public:
    // Binds the core's names from the host's handle of the core library. A
    // missing name has been shown (ProcBinder's message) when this answers
    // false; the library then stays unbound: its windows are not offered
    // and its create exports answer 0.
    bool attach();
    bool bound() const { return bound_; }
    const RtosCoreFunctions& core() const { return core_; }

    CVqbDocTemplate* docTemplate(RtosWindowKind kind) const { return templates_[index(kind)]; }
    void setDocTemplate(RtosWindowKind kind, CVqbDocTemplate* made) { templates_[index(kind)] = made; }

    // Back to a library that has bound nothing and made no template (tests).
    void reset();

private:
    static std::size_t index(RtosWindowKind kind) { return static_cast<std::size_t>(kind); }

    RtosCoreFunctions core_;
    bool bound_ = false;
    std::array<CVqbDocTemplate*, kRtosWindowKinds> templates_{};
};

RtosLibrary& rtosLibrary();

// The core is bound and the program it loaded has source-level debugging
// information.
inline bool programHasDebugInformation() { return rtosLibrary().bound() && rtosCore().LOAD_ChkSrcInfo() != 0; }

}  // namespace qel::rtos
