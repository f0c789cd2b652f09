/*
 * Small commands mostly of use in scripts: a timer, the date, text output, a pause, a delay and
 * the value of an expression. The timer's two halves share the start tick in the command
 * language's target state, so the start command has to run before the end command for the time to
 * mean anything. Echo and pause both take their text through quotedText.
 */
#include "host/srcwin/scri_functions.h"
#include "platform/system/tick_count.h"
#include "targetgui/command/command_checks.h"
#include "targetgui/command/command_errors.h"
#include "targetgui/command/command_handlers.h"
#include "targetgui/command/command_language.h"
#include "targetgui/command/core_functions.h"

#include <cstdint>
#include <cstring>
#include <ctime>
#include <optional>
#include <string>

namespace qel::targetgui {
namespace {

constexpr std::size_t kDateLength = 256;

// The text between the double quotes that open and close the one argument.
std::optional<std::string> quotedText(const Arguments& args) {
    if (args.argc() != 2 || !args[1]) return std::nullopt;
    const std::string_view text = args[1];
    if (text.front() != '"' || text.back() != '"') return std::nullopt;
    // A lone quote counts as both ends and gives an empty text. For "ab" with its quotes the size
    // is 4, so two characters are taken from index 1.
    if (text.size() == 1) return std::string();
    return std::string(text.substr(1, text.size() - 2));
}

}  // namespace

int cmdTimeStart(Arguments&) {
    commandLanguage().targetState().timerStart = system::tickCount();
    return 1;
}

int cmdTimeEnd(Arguments&) {
    // Unsigned subtraction stays right when the tick count wraps: from FFFFFF00H to 00000100H is
    // 512 ticks, shown as 0.51 seconds.
    const std::uint32_t elapsed = system::tickCount() - commandLanguage().targetState().timerStart;
    SCRI_Printf("Execution of this command took %2.2f seconds.\n", elapsed * 0.001);
    return 1;
}

int cmdDate(Arguments& args) {
    if (args.argc() != 1) return fail(cmd_error::kSyntax);
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[kDateLength] = {};
    // %c follows the C locale setting for the form of date and time.
    std::strftime(text, sizeof text, "%c", &local);
    SCRI_Printf("%s\n", text);
    return 1;
}

int cmdEcho(Arguments& args) {
    const auto text = quotedText(args);
    if (!text) return fail(cmd_error::kSyntax);
    SCRI_Printf("%s\n", text->c_str());
    return 1;
}

int cmdPause(Arguments& args) {
    const auto text = quotedText(args);
    if (!text) return fail(cmd_error::kSyntax);
    SCRI_Pause(text->c_str());
    return 1;
}

int cmdSleep(Arguments& args) {
    if (args.argc() != 2 || !args[1]) return fail(cmd_error::kSyntax);
    std::uint32_t seconds = 0;
    if (!core().EXP_Eval(args[1], 10, 0, &seconds)) return 0;
    // Both 1 and 10000 are accepted. The value is unsigned, so a negative result arrives as a huge
    // number and is refused here.
    if (seconds < 1 || seconds > 10000) return fail(cmd_error::kSyntax);
    SCRI_Sleep(static_cast<int>(seconds));
    return 1;
}

int cmdExpress(Arguments& args) {
    if (!runPermitted(args)) return 0;
    if (!argumentCount(args, 1, 1)) return 0;
    std::int32_t value = 0;
    if (!core().EXP_ASM_Eval(args[1], 0, 0, &value)) return 0;
    // Going through 32 bits first stops sign extension where long has 64 bits: -1 prints as
    // FFFFFFFFH, not as sixteen digits.
    SCRI_Printf("%lXH\n", static_cast<unsigned long>(static_cast<std::uint32_t>(value)));
    return 1;
}

}  // namespace qel::targetgui
