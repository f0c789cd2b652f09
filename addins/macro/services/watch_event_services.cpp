// C-expression watch texts and the host's events (INT 77 to 79, 93, 105).
#include "addins/macro/services/service_families.h"
#include "core/expr/parse_in_scope.h"

#include <array>

namespace qel::macro {
namespace {

// Also inside the range 1015 to 1022 that raisable accepts, so a program can raise it through
// SvcRaiseEvent as well, without setting a file first.
constexpr std::int32_t kShowFileEvent = 1018;

// The events a program may raise: those that tell the windows that
// something changed. Exit, load and run-state events would mislead the host.
bool raisable(std::int32_t code) {
    // The ranges include both ends: 1009 passes, 1010 to 1012 are refused, 1013 passes, 1014 is
    // refused.
    return (code >= 1007 && code <= 1009) || code == 1013 || (code >= 1015 && code <= 1022) ||
           (code >= 1025 && code <= 1027) || (code >= 1200 && code <= 1202) || code == 1205;
}

// For these kinds SvcPrintWatch takes the first word from the answer's address field and sets the
// second to 0.
bool valueInWord1(std::int32_t kind) { return kind == 2 || kind == 4 || kind == 6; }

}  // namespace

// Evaluates a watch expression in steps: choose a scope, parse the text into a chain of nodes,
// compute the answer, store its raw words, then print it into three texts.
std::uint32_t SvcPrintWatch(ServiceCall& call) {
    const std::string text = call.text(0);
    const std::uint32_t firstOut = call.arg(1), secondOut = call.arg(2);
    const std::uint32_t texts[3] = {call.arg(3), call.arg(4), call.arg(5)};
    const CoreFunctions& core = call.core();

    std::uint32_t scope = 0, frameBase = 0;
    if (!core.CEXP_Get_UpDown_Addr(&scope, &frameBase) || scope == 0) {
        // A failed call may have left something in scope, so it is cleared before the program
        // counter is used instead.
        scope = 0;
        core.IN1_Get_PC(&scope);
    }
    Symbol_Node_tag* chain = nullptr;
    if (!qel::core::expr::parseInScope(core, text.c_str(), scope, &chain)) {
        // The parser can fail and still leave a partial chain, which has to be released here.
        if (chain) core.CEXP_Delete_Symbol_Node(chain);
        return call.rec(0);
    }
    ANSWER_tag* answer = core.CEXP_Gen_Tree(chain, scope);
    // Released before the answer is tested, so the chain is freed on both paths.
    core.CEXP_Delete_Symbol_Node(chain);
    if (!answer) return call.rec(0);

    // The raw words are stored before printing, so they reach the program even when the texts
    // cannot be made.
    if (valueInWord1(answer->kind)) {
        call.putWord(firstOut, answer->address);
        call.putWord(secondOut, 0);
    } else {
        call.putWord(firstOut, answer->value);
        call.putWord(secondOut, answer->value_high);
    }
    std::array<std::array<char, kServiceTextLimit + 1>, 3> out{};
    if (core.CEXP_Print_Watch_DATA_SCRI(answer, out[0].data(), out[1].data(), out[2].data(), RADIX_DEC) == 1) {
        for (std::size_t i = 0; i < out.size(); ++i) {
            out[i].back() = '\0';
            call.putText(texts[i], out[i].data());
        }
        return 1;
    }
    // This one error counts as success: the service returns 1 with the raw words stored and the
    // three texts left unwritten.
    if (core.ERR_GetErrID() == std::uint32_t(kErrorWatchHeld)) return 1;
    return call.rec(0);
}

std::uint32_t SvcClearRegNew(ServiceCall& call) {
    // The function is optional; without it the service does nothing and still returns 1.
    if (auto clear = call.engine().YB_Put_Info_RegNew) clear(0);
    return 1;
}

std::uint32_t SvcRaiseEvent(ServiceCall& call) {
    const auto code = static_cast<std::int32_t>(call.arg(0));
    if (!raisable(code)) {
        call.machine().ReportMessage("Event %d can not be raised by a macro program.\n", code);
        return 0;
    }
    call.core().EVT_Happen(code);
    return 1;
}

std::uint32_t SvcEventMode(ServiceCall& call) {
    const auto mode = static_cast<std::int32_t>(call.arg(0));
    // The machine's flag follows only when the core accepts the mode, which keeps the two in step.
    // Mode 0 turns events off.
    if (call.core().EVT_RequestMode(mode) == 1) call.machine().state().EventsOff = mode == 0;
    return 1;
}

std::uint32_t SvcShowFile(ServiceCall& call) {
    const std::uint32_t nameAddress = call.arg(0), line = call.arg(1), value = call.arg(2);
    // With a name, the line is cut to 16 bits and the third argument is ignored; with a null name
    // address, only the third argument is used.
    if (nameAddress) {
        const std::string name = call.machine().readText(nameAddress, kServiceTextLimit);
        call.core().EVT_SetFile(static_cast<std::uint16_t>(line), name.c_str(), 0);
    } else {
        call.core().EVT_SetFile(0, nullptr, value);
    }
    // Must follow EVT_SetFile, because the event carries nothing but its code.
    return call.core().EVT_Happen(kShowFileEvent) == 1 ? 1 : 0;
}

}  // namespace qel::macro
