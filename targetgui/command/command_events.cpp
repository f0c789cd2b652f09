/*
 * Keeps the command language in step with the target as core events arrive. Start and stop
 * maintain the running flag that runPermitted reads; whenever the target has stopped, stepped,
 * been reset or been loaded, the frame selection is dropped, because it belonged to the old stack.
 * Reset and load also restart the listing, and exit is passed on to the macro engine.
 */
#include "host/frame/app/vqb_core_app.h"
#include "platform/module/module.h"
#include "targetgui/command/command_handlers.h"
#include "targetgui/command/command_language.h"
#include "targetgui/command/core_functions.h"

#include <utility>

namespace qel::targetgui {
namespace {

namespace event {
constexpr std::int32_t kStarted = 1001;
constexpr std::int32_t kStopped = 1002;
constexpr std::int32_t kReset = 1003;
constexpr std::int32_t kStepEnded = 1004;
constexpr std::int32_t kOverEnded = 1005;
constexpr std::int32_t kReturnEnded = 1006;
constexpr std::int32_t kLoaded = 1010;
constexpr std::int32_t kFrameChanged = 1024;
constexpr std::int32_t kExit = 1028;
}  // namespace event

using ExitEventEntry = void (*)();

}  // namespace

void CommandLanguage::clearUpDown() {
    upDown_ = 0;
    // Expressions are evaluated at the program counter again.
    if (core().CEXP_Clear_UpDown_Addr) core().CEXP_Clear_UpDown_Addr();
}

int CommandLanguage::happen(std::int32_t code) {
    switch (code) {
    case event::kStarted:
        running_ = true;
        // Set at the start and taken back at the stop, so a run prints the display list once and a
        // stop event without a start before it prints nothing.
        targetState_.displayAtStop = true;
        return 1;
    case event::kStopped:
        running_ = false;
        clearUpDown();
        if (std::exchange(targetState_.displayAtStop, false)) printDisplayList();
        return 1;
    case event::kStepEnded:
    case event::kOverEnded:
    case event::kReturnEnded:
    case event::kFrameChanged:
        // The selection is cleared before the list is printed, so its expressions are not
        // evaluated in a frame left over from before the step.
        clearUpDown();
        printDisplayList();
        return 1;
    case event::kReset:
        clearUpDown();
        targetState_.listing.restart();
        return 1;
    case event::kLoaded:
        clearUpDown();
        targetState_.listing.restart();
        // A new program may place the kernel's tables elsewhere.
        targetState_.kernel.read = false;
        return 1;
    case event::kExit: {
        const ModuleHandle engine = vqbApp().GetYBEngineDllInstance();
        // Without a loaded engine there is nothing to tell, and the event counts as not handled.
        // An engine that lacks the entry point is passed over and still gives 1.
        if (!engine) return 0;
        // The engine frees the values its macro programs share.
        if (auto* exit = reinterpret_cast<ExitEventEntry>(
                module::findEntryPoint(engine, "DEZU_exit_event"))) {
            exit();
        }
        return 1;
    }
    default:
        return 0;
    }
}

}  // namespace qel::targetgui
