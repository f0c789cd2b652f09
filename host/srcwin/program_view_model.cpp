/*
 * Decides what the program window shows after a stop, a load or a request from the core, using the
 * source view model for state and the callbacks for each visible change. A display mode is set
 * first, then the address scope or selection, and the move of the view comes last. Where a source
 * line cannot be shown, the methods fall back to an address or to the program counter.
 */
#include "host/srcwin/program_view_model.h"

#include "core/expr/parse_in_scope.h"

#include <chrono>

namespace qel::srcwin {

bool ProgramViewModel::reloadInProgress = false;

// Before the first load it sees, a program file changed after the window
// opened counts as changed.
ProgramViewModel::ProgramViewModel(const qel::host::CoreFunctions& core, SourceViewModel& view,
                                   ProgramViewPorts ports)
    : loadTime(std::chrono::duration_cast<std::chrono::seconds>(
                   std::chrono::system_clock::now().time_since_epoch())
                   .count()),
      core_(core),
      view_(view),
      ports_(std::move(ports)) {}

void ProgramViewModel::showError() const { view_.showError(); }

void ProgramViewModel::setScope(std::uint32_t pc) {
    if (core_.LOAD_SetAddrScope) core_.LOAD_SetAddrScope(pc);
    if (core_.CEXP_Set_Scope) core_.CEXP_Set_Scope(pc);
}

// With the setting at 1, disassembly returns to the chosen mode when the program counter has a
// source line, and mixed mode returns to source if source was chosen. The mode changes before the
// move, since the move works on the mode then set.
void ProgramViewModel::StopReaction() {
    view_.ClearCoverageCache();
    const std::int32_t keep = ports_.keepDispMode ? ports_.keepDispMode() : 0;
    view_.readPc();
    const std::uint32_t pc = view_.pc();
    if (keep == 1) {
        if (view_.displayMode() == kDisasmMode) {
            std::uint16_t line = 0;
            const char* file = nullptr;
            if (view_.lineToAddr().SearchAddrToLine(pc, &line, &file, -1)) ports_.setDispMode(menuMode);
        } else if (view_.displayMode() == kMixMode && menuMode == kSourceMode) {
            ports_.setDispMode(kSourceMode);
        }
    }
    view_.selectedAddressValid = false;
    setScope(pc);
    ports_.viewPC();
}

void ProgramViewModel::LoadReaction() {
    if (core_.IN1_Get_service_info && core_.IN1_Get_service_info(1031) == 1 && core_.IN1_All_Reset_BP)
        core_.IN1_All_Reset_BP();
}

void ProgramViewModel::ShowStartupSymbol() {
    // Each way of finding the symbol's line may read the same gone file.
    const SourceViewModel::ReadFailuresSaidOnce saidOnce(view_);
    std::string symbol = ports_.startupSymbol ? ports_.startupSymbol() : std::string();
    if (symbol.size() > 1023) symbol.resize(1023);
    if (symbol.empty()) {
        ports_.viewPC();
        return;
    }
    // A C name is evaluated in the program counter's scope.
    if (core_.IN1_Get_service_info && core_.IN1_Get_service_info(276) == 1 &&
        core_.CEXP_Get_Symbol_Node && core_.CEXP_Gen_Tree) {
        Symbol_Node_tag* node = nullptr;
        if (qel::core::expr::parseInScope(core_, symbol.c_str(), view_.pc(), &node)) {
            const ANSWER_tag* answer = core_.CEXP_Gen_Tree(node, view_.pc());
            const bool hasAddress = answer && answer->kind != 7;
            // The value is copied out before the node is deleted, so the answer is not read
            // afterwards.
            const std::uint32_t address = hasAddress ? answer->value : 0;
            if (core_.CEXP_Delete_Symbol_Node) core_.CEXP_Delete_Symbol_Node(node);
            const char* function = nullptr;
            const char* file = nullptr;
            std::uint16_t line = 0;
            if (hasAddress && core_.LOAD_AddrInFunc &&
                core_.LOAD_AddrInFunc(address, &function, &file, &line) == 1 && file &&
                ports_.chgViewSource(file, contextTop(std::int32_t(line))))
                return;
        }
    }
    std::uint32_t address = 0;
    if (core_.LOAD_SymToVal && core_.LOAD_SymToVal(0, symbol.c_str(), &address) == 1) {
        std::uint16_t line = 0;
        const char* file = nullptr;
        if (core_.LOAD_NearAddrToLine && core_.LOAD_NearAddrToLine(address, &line, &file) == 1 &&
            file && ports_.chgViewSource(file, contextTop(line)))
            return;
        // The symbol has an address but no source that could be shown, so the view goes to the
        // address itself.
        ports_.chgViewAddr(address);
        return;
    }
    ports_.viewPC();
}

// Source mode is tried first; a missing file or a failed move ends in disassembly, at the line's
// own address if it has code, otherwise at the address given with the request.
void ProgramViewModel::RequestReaction(std::uint16_t line, const char* file, std::uint32_t address) {
    ports_.setDispMode(kSourceMode);
    std::uint32_t lineAddress = 0;
    const bool hasCode = file && core_.LOAD_LineToAddr && core_.LOAD_LineToAddr(file, line, &lineAddress) == 1;
    if (hasCode) {
        view_.selectedAddress = lineAddress;
        view_.selectedAddressValid = true;
    }
    if (file && ports_.chgViewSource(file, contextTop(line))) {
        // The whole requested line is selected.
        view_.selectionLine = line;
        view_.selectionColumn = 0;
        view_.selectionLength = 1024;
        return;
    }
    ports_.setDispMode(kDisasmMode);
    view_.selectedAddress = hasCode ? lineAddress : address;
    view_.selectedAddressValid = true;
    ports_.chgViewAddr(view_.selectedAddress);
}

}  // namespace qel::srcwin
