// Run state, target and map information, file-name filters (INT 35 to 41, 99).
#include "addins/macro/services/service_families.h"
#include "addins/macro/services/trace_services.h"

#include <array>

namespace qel::macro {
namespace {

// These two values are what the macro program finds in its output word.
constexpr std::uint32_t kRunStateRunning = 260;
constexpr std::uint32_t kStopped = 261;
constexpr std::uint32_t kGetInfoWord = 99;

}  // namespace

std::uint32_t SvcGetRunState(ServiceCall& call) {
    const std::uint32_t out = call.arg(0);
    auto running = call.engine().YB_Check_Info_Run;
    // A missing function pointer, or any answer other than 1, is reported as stopped.
    call.putWord(out, running && running() == 1 ? kRunStateRunning : kStopped);
    return 1;
}

std::uint32_t SvcGetServiceInfo(ServiceCall& call) {
    const auto number = static_cast<std::int32_t>(call.arg(0));
    const std::uint32_t out = call.arg(1);
    // The yes or no goes into the output word; the return value is 1 in both cases, so a program
    // has to read the word.
    call.putWord(out, call.core().IN1_Get_service_info(number) == 1 ? 1 : 0);
    return 1;
}

std::uint32_t SvcGetMcuInfo(ServiceCall& call) {
    const auto item = static_cast<std::int32_t>(call.arg(0));
    const std::uint32_t out = call.arg(1);
    call.putWord(out, static_cast<std::uint32_t>(call.core().IN1_Get_mcu_info(item)));
    return 1;
}

std::uint32_t SvcGetMap(ServiceCall& call) {
    const std::uint32_t startOut = call.arg(0), endOut = call.arg(1);
    const auto mode = static_cast<std::int32_t>(call.arg(2));
    // The core fills the attribute too, but the program gets only start and end.
    std::uint32_t start = 0, end = 0, attribute = 0;
    // The output words are written only after the core succeeds, so a failure leaves the program's
    // variables as they were.
    if (!call.core().IN1_Get_Map(&start, &end, &attribute, mode)) return call.rec(0);
    call.putWord(startOut, start);
    call.putWord(endOut, end);
    return 1;
}

std::uint32_t SvcCheckMap(ServiceCall& call) {
    const std::uint32_t start = call.arg(0), end = call.arg(1), mappedOut = call.arg(2), fourthOut = call.arg(3);
    std::uint32_t mapped = 0, fourth = 0;
    if (!call.core().IN1_Check_Map(start, end, &mapped, &fourth)) return call.rec(0);
    call.putWord(mappedOut, mapped);
    call.putWord(fourthOut, fourth);
    return 1;
}

std::uint32_t SvcGetSuffix(ServiceCall& call) {
    const std::uint32_t out = call.arg(0);
    const auto kind = static_cast<std::int32_t>(call.arg(1));
    // One element more than the text limit, zeroed. The last element is set to zero again after
    // the call, so reading the text as a C string stays inside the array.
    std::array<char, kServiceTextLimit + 1> text{};
    // A result of 0 or less leaves the program's buffer untouched, and the service still returns
    // 1.
    if (call.core().IN1_Get_Suffix(text.data(), kind) > 0) {
        text.back() = '\0';
        call.putText(out, text.data());
    }
    return 1;
}

std::uint32_t SvcSetSuffix(ServiceCall& call) {
    const std::string text = call.text(0);
    const auto kind = static_cast<std::int32_t>(call.arg(1));
    call.core().IN1_Set_Suffix(text.c_str(), kind);
    return 1;
}

// Goes through the INT2 dispatcher, which builds its own call on the same machine. The number must
// stay equal to kInfoWord in trace_services.cpp; a number the dispatcher does not know makes it
// request a stop.
std::uint32_t SvcGetInfoWord(ServiceCall& call) { return dispatchTraceService(call.machine(), kGetInfoWord); }

}  // namespace qel::macro
