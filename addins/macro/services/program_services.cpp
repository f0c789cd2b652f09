// Program exit, formatted output and time (INT 89 to 92, 100, 101).
#include "addins/macro/services/file_services.h"
#include "addins/macro/services/macro_format.h"
#include "addins/macro/services/service_families.h"

namespace qel::macro {
namespace {

// Ties the count of output addresses, of values and of both loops in SvcDateTime together.
constexpr int kDateTimeItems = 8;

}  // namespace

std::uint32_t SvcExit(ServiceCall& call) {
    const std::uint32_t code = call.arg(0);
    MacroMachine& m = call.machine();
    if (m.state().WindowCreated)
        m.ReportMessage("You should not use the exit function in the Custom Window program.\n");
    // Address 0 of program memory receives the outcome as a 4-byte word with the sense turned
    // round: exit code 0 stores 1, any other code stores 0.
    m.WriteMemory(0, code == 0 ? 1 : 0, 4);
    m.closeFiles();
    m.state().Ended = true;
    m.EndProgram();
    // Echo is turned on again because the program may have ended after switching it off with
    // SvcEchoOff.
    if (call.script()) call.script()->echoOn();
    return 1;
}

std::uint32_t SvcPrintf(ServiceCall& call) {
    const FormattedText out = MacroFormat(call.machine(), call.arg(0), 1);
    if (call.script()) call.script()->puts(out.text);
    // The count covers the whole expansion although the text stops at 1,024 characters: an
    // expansion of 3,000 prints 1,024 and gives 3000.
    return static_cast<std::uint32_t>(out.count);
}

std::uint32_t SvcSprintf(ServiceCall& call) {
    const std::uint32_t buffer = call.arg(0);
    // Argument 0 is the buffer and 1 the format, so the conversions start at argument 2.
    const FormattedText out = MacroFormat(call.machine(), call.arg(1), 2);
    call.putText(buffer, out.text, kMaxFormatOutput);
    return static_cast<std::uint32_t>(out.count);
}

std::uint32_t SvcFprintf(ServiceCall& call) {
    std::FILE* file = slotFile(call.machine(), call.arg(0));
    if (!file) return 0;
    const FormattedText out = MacroFormat(call.machine(), call.arg(1), 2);
    // Flushing at once brings out a write error in this call instead of at a later close. An empty
    // expansion passes the test, as 0 of 0 bytes were written, and also gives 0.
    if (std::fwrite(out.text.data(), 1, out.text.size(), file) != out.text.size() || std::fflush(file) != 0)
        return 0;
    return static_cast<std::uint32_t>(out.count);
}

std::uint32_t SvcTickCount(ServiceCall& call) {
    const EnginePorts& ports = call.machine().ports();
    return ports.clock ? ports.clock->tickCount() : 0;
}

std::uint32_t SvcDateTime(ServiceCall& call) {
    std::uint32_t out[kDateTimeItems];
    // All eight addresses are read before anything is stored, since a store could overwrite the
    // stack they come from.
    for (int i = 0; i < kDateTimeItems; ++i) out[i] = call.arg(i);
    const EnginePorts& ports = call.machine().ports();
    const LocalTime now = ports.clock ? ports.clock->now() : LocalTime{};
    // This order is what the program's arguments follow; the weekday stands before the day of the
    // month.
    const int values[kDateTimeItems] = {now.year, now.month, now.weekDay, now.day,
                                        now.hour, now.minute, now.second, now.millisecond};
    for (int i = 0; i < kDateTimeItems; ++i) {
        // A zero address skips that item, so a program can ask for the hour alone by passing only
        // the fifth address.
        if (out[i]) call.putWord(out[i], static_cast<std::uint32_t>(values[i]));
    }
    return 1;
}

}  // namespace qel::macro
