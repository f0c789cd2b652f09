// What the program window adds to a source view, without the toolkit: the
// mode it returns to after a stop, the reaction to a load (breaks removed
// where the target wants that, the start-up symbol shown) and to the core's
// requests to show a function, a file or a frame's caller or callee.
#pragma once

#include "host/srcwin/source_view_model.h"

#include <functional>
#include <string>

namespace qel::srcwin {

struct ProgramViewPorts {
    // The view's (virtual) mode change and its move to the program counter.
    std::function<void(std::int32_t)> setDispMode;
    std::function<void()> viewPC;
    std::function<std::int32_t(const char*, std::int32_t)> chgViewSource;
    std::function<std::int32_t(std::uint32_t)> chgViewAddr;
    // Settings: [Program] KEEP_DISPMODE, [INIT] StartupSymbol.
    std::function<std::int32_t()> keepDispMode;
    std::function<std::string()> startupSymbol;
};

class QEL_EXPORT ProgramViewModel {
public:
    ProgramViewModel(const qel::host::CoreFunctions& core, SourceViewModel& view,
                     ProgramViewPorts ports);

    // The display mode last chosen with a mode command; 1 after creation.
    std::int32_t menuMode = kDisasmMode;

    // After a stop, reset or step: back to the chosen mode where the
    // setting asks for it and the program counter allows it, then to the
    // program counter.
    void StopReaction();
    // After a load: every break removed when the target asks for that
    // (service 1031), source mode; the view then re-reads its lines and
    // shows the start-up symbol.
    void LoadReaction();
    void ShowStartupSymbol();
    // A request for a line of a file (hints 1017 to 1020): the line shown
    // and selected, or its address in disassembly mode.
    void RequestReaction(std::uint16_t line, const char* file, std::uint32_t address);

private:
    static std::int32_t contextTop(std::int32_t line) { return line <= 1 ? 0 : line - 1; }
    void setScope(std::uint32_t pc);

    const qel::host::CoreFunctions& core_;
    SourceViewModel& view_;
    ProgramViewPorts ports_;
};

}  // namespace qel::srcwin
