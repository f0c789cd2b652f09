/*
 * Moves the selected frame up and down the call stack and lists the stack. The selection is held
 * as a counter in the command language, 0 being the innermost frame; each move walks the stack
 * afresh to the wanted depth instead of keeping frames. selectFrame then passes the position to
 * the windows and to the expression evaluator, so later expressions use that frame. The where
 * command only reads the counter, to mark the selected line.
 */
#include "core/symbols/native_path.h"
#include "host/frame/errors/err_functions.h"
#include "host/srcwin/scri_functions.h"
#include "targetgui/command/command_checks.h"
#include "targetgui/command/command_errors.h"
#include "targetgui/command/command_handlers.h"
#include "targetgui/command/command_language.h"
#include "core/debuginfo/cv_function.h"
#include "targetgui/command/core_functions.h"

#include <cstdint>
#include <optional>
#include <string>

namespace qel::targetgui {
namespace {

constexpr std::int32_t kCallStackService = 1016;
constexpr std::int32_t kInnermost = 258;
constexpr std::int32_t kCaller = 259;
// The core sets this when a walk goes past the outermost frame. It is the normal end for the
// listing, while the up command replaces it with its own message.
constexpr std::uint32_t kNoMoreFrames = 6612;
constexpr std::int32_t kCannotUp = 2605;
constexpr std::int32_t kCannotDown = 2606;
constexpr std::int32_t kFrameUp = 1019;
constexpr std::int32_t kFrameDown = 1020;

struct Frame {
    std::uint32_t address = 0;
    std::uint32_t base = 0;
};

// What is known of a code address: the function's signature and the line.
struct Position {
    std::string signature;
    // Empty when the address has no line information; the address alone is then shown and sent to
    // the windows.
    std::optional<std::uint16_t> line;
    std::string source;  // as the tables store it; the events want that form
    std::string nativeSource() const { return core::toNativePath(source); }
};

// Builds the position in stages, and each failed look-up returns what is known so far. The nearest
// line comes first; without one, the result is empty. An exact line replaces it only when the
// address lies in a known function, so code outside such functions keeps the nearest line.
Position positionOf(std::uint32_t address) {
    Position position;
    std::uint16_t line = 0;
    const char* source = nullptr;
    if (!core().LOAD_NearAddrToLine(address, &line, &source)) return position;
    position.line = line;
    position.source = source ? source : "";
    CCppDB* database = core().GetCppDB();
    const CVFunction* function = database ? database->Addr2Func(address) : nullptr;
    if (!function) return position;
    if (const char* signature = core().Mangle_demangle(function)) position.signature = signature;
    std::uint16_t exact = 0;
    const char* exactSource = nullptr;
    if (core().LOAD_AddrToLine(address, &exact, &exactSource)) {
        position.line = exact;
        position.source = exactSource ? exactSource : "";
    }
    return position;
}

// The frame `depth` steps out from the innermost one (0 = innermost).
std::optional<Frame> frameAt(std::int32_t depth) {
    Frame frame;
    // The core offers only "innermost" and "caller of the last one", so every look-up starts again
    // from the inside: depth 2 takes three calls, one innermost and two caller. Running out of
    // frames on the way gives nullopt, with the core's error still set.
    for (std::int32_t step = 0; step <= depth; ++step) {
        if (!core().IN1_WhereAddr(&frame.address, &frame.base, step == 0 ? kInnermost : kCaller)) {
            return std::nullopt;
        }
    }
    return frame;
}

void printPosition(const Position& position, std::uint32_t address) {
    const int width = commandLanguage().addressWidth();
    const auto shown = static_cast<unsigned long>(address);
    if (!position.line) {
        SCRI_Printf(" -->  :: %0*lX\n", width, shown);
    } else if (position.signature.empty()) {
        SCRI_Printf(" --> [%d] %s :: %0*lX\n", *position.line, position.nativeSource().c_str(), width, shown);
    } else {
        SCRI_Printf(" --> %s [%d] %s :: %0*lX\n", position.signature.c_str(), *position.line,
                    position.nativeSource().c_str(), width, shown);
    }
}

// Selects a frame for later expressions and tells the windows.
int selectFrame(const Frame& frame, bool up) {
    // The order matters: the position is handed over first and the frame is made current for
    // expressions, so both are in place when the event reaches its receivers. The counter moves
    // last, and only when the event returned 1.
    const Position position = positionOf(frame.address);
    // Both core functions take a line, a source and an address. With a known line the address is
    // 0; otherwise the line is 0, the source null and the address given.
    const auto set = up ? core().EVT_SetUp : core().EVT_SetDown;
    if (position.line) set(*position.line, position.source.c_str(), 0);
    else set(0, nullptr, frame.address);
    core().CEXP_Set_UpDown_Addr(frame.address, frame.base);
    if (core().EVT_Happen(up ? kFrameUp : kFrameDown) != 1) return 0;
    printPosition(position, frame.address);
    CommandLanguage& language = commandLanguage();
    // The counter must stay in step with the frame just selected, since the next move computes its
    // depth from it: from 1, up gives 2 and down gives 0.
    language.setUpDownCounter(language.upDownCounter() + (up ? 1 : -1));
    return 1;
}

bool callStackCommand(const Arguments& args) {
    if (core().IN1_Get_service_info(kCallStackService) == 0) return fail(cmd_error::kUnknownCommand);
    return noArguments(args);
}

}  // namespace

int cmdUp(Arguments& args) {
    if (!callStackCommand(args)) return 0;
    // With the counter at 0 this asks for depth 1, the direct caller of the innermost frame.
    const auto frame = frameAt(commandLanguage().upDownCounter() + 1);
    if (!frame) {
        // Only the end of the stack is reworded as "cannot go up"; other failures of the walk keep
        // the error the core set.
        if (core().ERR_GetErrID() == kNoMoreFrames) return fail(kCannotUp);
        return 0;
    }
    return selectFrame(*frame, true);
}

int cmdDown(Arguments& args) {
    if (!callStackCommand(args)) return 0;
    const std::int32_t counter = commandLanguage().upDownCounter();
    // At 0 the innermost frame is already selected and there is nothing further in.
    if (counter <= 0) return fail(kCannotDown);
    const auto frame = frameAt(counter - 1);
    if (!frame) return 0;
    return selectFrame(*frame, false);
}

int cmdWhere(Arguments& args) {
    if (!callStackCommand(args)) return 0;
    const int width = commandLanguage().addressWidth();
    const std::int32_t counter = commandLanguage().upDownCounter();
    Frame frame;
    // The loop has no limit of its own; it ends when the core runs out of frames, on another
    // error, or when the user stops it.
    for (std::int32_t number = 0;; ++number) {
        if (!core().IN1_WhereAddr(&frame.address, &frame.base, number == 0 ? kInnermost : kCaller)) {
            if (core().ERR_GetErrID() != kNoMoreFrames) return 0;
            // Reaching the outermost frame is how a complete listing ends, so its error is cleared
            // and the command succeeds.
            ERR_SetErrMsg(0);
            return 1;
        }
        const Position position = positionOf(frame.address);
        // The number counts frames from the innermost one, the same way as the counter, so the
        // arrow marks the frame that up or down selected.
        SCRI_Printf(number == counter ? " --> " : "     ");
        if (position.line && !position.signature.empty()) {
            SCRI_Printf("%s [%d] %s", position.signature.c_str(), *position.line, position.nativeSource().c_str());
        } else if (position.line) {
            SCRI_Printf("[%d] %s", *position.line, position.nativeSource().c_str());
        }
        SCRI_Printf(" :: %0*lX\n", width, static_cast<unsigned long>(frame.address));
        if (SCRI_CheckStop() == 1) return 1;
    }
}

}  // namespace qel::targetgui
