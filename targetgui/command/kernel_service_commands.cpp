/*
 * Sends service requests to the kernel in the target and reads the answers, using five 16-bit
 * words in target memory and bit 0 of a mode byte as the handshake. callKernelService() takes the
 * target's turn, checks that a stopped kernel is initialised, finds the addresses by symbol, and
 * lets parse() build a request that issue() writes. On a running target awaitResult() then polls
 * for the answer. The request is kept in the target state, so a later call with the word ERROR can
 * fetch an answer that was not ready.
 */
#include "host/frame/errors/err_functions.h"
#include "host/srcwin/scri_functions.h"
#include "platform/system/tick_count.h"
#include "platform/window/message_pump.h"
#include "platform/window/target_turn.h"
#include "targetgui/command/ascii_case.h"
#include "targetgui/command/command_checks.h"
#include "targetgui/command/command_errors.h"
#include "targetgui/command/command_handlers.h"
#include "targetgui/command/command_language.h"
#include "targetgui/command/core_functions.h"
#include "targetgui/command/kernel_service_table.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace qel::targetgui {
namespace {

namespace kn_error {
constexpr std::int32_t kSymbolMissing = 20801;
constexpr std::int32_t kNotInitialised = 20802;
constexpr std::int32_t kPriority = 20804;
constexpr std::int32_t kTask = 20805;
constexpr std::int32_t kFlag = 20806;
constexpr std::int32_t kSemaphore = 20807;
constexpr std::int32_t kMailbox = 20808;
constexpr std::int32_t kPool = 20809;
constexpr std::int32_t kCyclic = 20810;
constexpr std::int32_t kAddress = 20811;
constexpr std::int32_t kPending = 20812;
constexpr std::int32_t kNotInvoked = 20813;
constexpr std::int32_t kNotCompleted = 20814;
}  // namespace kn_error

constexpr int kPollsWhileRunning = 10;
constexpr std::uint32_t kSliceMs = 5;

// For symbols the command cannot do without: a missing one is reported by name. Optional symbols
// are looked up through the core directly, and their absence is no error.
bool lookUp(std::int32_t kind, const char* name, std::uint32_t& value) {
    if (core().LOAD_SymToVal(kind, name, &value) == 1) return true;
    ERR_SetErrMsg(kn_error::kSymbolMissing, name);
    return false;
}

bool readByte(std::uint32_t address, std::uint8_t& byte) {
    return core().IN1_Get_Mem(address, 1, &byte) == 1;
}

bool kernelInitialised() {
    std::uint32_t start = 0;
    std::uint32_t end = 0;
    std::uint32_t pc = 0;
    if (!lookUp(1, "__SYS_INITIAL", start) || !lookUp(1, "__END_INIT", end)) return false;
    if (!core().IN1_Get_PC(&pc)) return false;
    // The start belongs to the initialisation code and the end does not. With 1000 and 1100, a PC
    // of 10FF counts as still initialising and 1100 as past it.
    bool initialised = pc < start || pc >= end;
    std::uint32_t debugMode = 0;
    // Where this symbol exists, bit 7 of its byte must be set as well. Where it does not, the PC
    // test alone decides, and the error is set to 0 so that the failed lookup is not reported.
    if (core().LOAD_SymToVal(1, "__DBG_MODE", &debugMode) == 1) {
        std::uint8_t byte = 0;
        if (!readByte(debugMode, byte)) return false;
        initialised = initialised && (byte & 0x80u);
    } else {
        ERR_SetErrMsg(0);
    }
    if (!initialised) return fail(kn_error::kNotInitialised);
    return true;
}

// What one call needs to know from the symbols of the loaded program. It is filled anew on each
// call, so no target address is carried from one command to the next.
struct Link {
    std::uint32_t debugMode = 0;
    std::uint32_t block = 0;
    bool longMessages = false;
    std::uint32_t unitTimeMs = 1;
};

std::optional<Link> linkSymbols() {
    Link link;
    std::uint32_t unitTime = 0;
    if (!lookUp(0, "__DBG_MODE", link.debugMode) || !lookUp(0, "__SYS_ISS", link.block) ||
        !lookUp(1, "__UNIT_TIME", unitTime)) {
        return std::nullopt;
    }
    std::uint32_t model = 0;
    if (core().LOAD_SymToVal(1, "FAR_MSG_MODEL", &model) != 1) ERR_SetErrMsg(0);
    link.longMessages = model == 1;
    // The limits keep a time of 0 from turning the polls into a loop without waits, and keep a
    // very large one from stretching a single wait beyond 1000 ms.
    link.unitTimeMs = std::clamp<std::uint32_t>(unitTime, 1, 1000);
    return link;
}

// An id or priority from 1 to the count the kernel was built with.
bool inRange(std::uint32_t value, const char* countSymbol, std::int32_t error) {
    std::uint32_t count = 0;
    if (!lookUp(1, countSymbol, count)) return false;
    // Only the low 16 bits are tested, the same bits that parse() stores in the request.
    const std::uint32_t id = value & 0xFFFFu;
    if (id < 1 || id > count) return fail(error);
    return true;
}

bool evaluate(const char* text, int radix, std::uint32_t& value) {
    return core().EXP_Eval(text, radix, 0, &value) == 1;
}

// fail() sets the error and supplies the false result, so this check can stand in a chain of
// conditions.
bool sixteenBits(std::uint32_t value) { return value <= 0xFFFFu || fail(kn_error::kAddress); }

// Builds the request without writing to the target. The row for the service name fixes the number
// of arguments, counted with the command word, and its shape decides which word takes which
// argument. Words are filled even when a check has failed, but the request is then dropped, so the
// caller gets a complete one or none.
std::optional<KernelRequest> parse(const Arguments& args, const Link& link) {
    if (!args.allPresent() || args.argc() < 3) return fail(cmd_error::kSyntax), std::nullopt;
    std::string name = args[2];
    toUpper(name.data());
    const auto row = std::find_if(kKernelServices.begin(), kKernelServices.end(),
                                  [&](const KernelService& s) { return s.name == name; });
    if (row == kKernelServices.end() || args.argc() != row->argumentCount) {
        return fail(cmd_error::kSyntax), std::nullopt;
    }
    KernelRequest request;
    request.words = {row->code, 0, 0, 0, 0};
    request.service = row->code;
    auto& w = request.words;
    std::uint32_t first = 0;
    std::uint32_t second = 0;
    // An id or priority is read as decimal and an address as hexadecimal, so a typed 10 means 10
    // in one case and 16 in the other.
    const int firstRadix = row->shape == ServiceShape::TimeAddress ? 16 : 10;
    if (!evaluate(args[3], firstRadix, first)) return std::nullopt;
    const auto low = [](std::uint32_t v) { return static_cast<std::uint16_t>(v & 0xFFFFu); };
    bool ok = true;
    switch (row->shape) {
    case ServiceShape::TaskStart:
        ok = evaluate(args[4], 16, second) && inRange(first, "__NUM_TSK", kn_error::kTask);
        w[4] = low(first);
        w[2] = low(second);
        break;
    case ServiceShape::TaskPriority:
        ok = evaluate(args[4], 10, second) && inRange(second, "__NUM_PRI", kn_error::kPriority) &&
             inRange(first, "__NUM_TSK", kn_error::kTask);
        w[4] = low(first);
        w[2] = low(second);
        break;
    case ServiceShape::Priority:
        ok = inRange(first, "__NUM_PRI", kn_error::kPriority);
        w[2] = low(first);
        break;
    case ServiceShape::Task:
        ok = inRange(first, "__NUM_TSK", kn_error::kTask);
        w[4] = low(first);
        break;
    case ServiceShape::FlagPattern:
        ok = evaluate(args[4], 16, second) && inRange(first, "__NUM_FLG", kn_error::kFlag);
        w[4] = low(first);
        w[2] = low(second);
        break;
    case ServiceShape::Semaphore:
        ok = inRange(first, "__NUM_SEM", kn_error::kSemaphore);
        w[4] = low(first);
        break;
    case ServiceShape::SendMessage:
        ok = evaluate(args[4], 16, second) && (link.longMessages || sixteenBits(second)) &&
             inRange(first, "__NUM_MBX", kn_error::kMailbox);
        w[4] = low(first);
        w[1] = low(second);
        if (link.longMessages) w[3] = static_cast<std::uint16_t>(second >> 16);
        else w[2] = low(second);
        break;
    case ServiceShape::Mailbox:
        ok = inRange(first, "__NUM_MBX", kn_error::kMailbox);
        w[4] = low(first);
        break;
    case ServiceShape::TimeAddress:
        ok = sixteenBits(first);
        w[4] = low(first);
        break;
    case ServiceShape::Cyclic: {
        std::string word = args[4];
        toUpper(word.data());
        if (word != "TCY_ON" && word != "TCY_OFF") return fail(cmd_error::kSyntax), std::nullopt;
        ok = inRange(first, "__NUM_CYH", kn_error::kCyclic);
        w[4] = low(first);
        w[2] = word == "TCY_ON" ? 1 : 0;
        break;
    }
    case ServiceShape::Pool:
        ok = inRange(first, "__NUM_MPL", kn_error::kPool);
        w[4] = low(first);
        break;
    case ServiceShape::ReleaseBlock:
        ok = evaluate(args[4], 16, second) && inRange(first, "__NUM_MPL", kn_error::kPool);
        w[4] = low(first);
        // The block address is split, low half in word 1 and high half in word 3: 00123456 gives
        // 3456 and 0012. printResult() joins the two in the same way for a block that was
        // obtained.
        w[1] = low(second);
        w[3] = static_cast<std::uint16_t>(second >> 16);
        break;
    }
    if (!ok) return std::nullopt;
    return request;
}

// Writes the five words first and sets bit 0 of the mode byte last, because a running kernel may
// take the request as soon as the bit is set. A bit already set means that an earlier request is
// pending, and its words must not be overwritten. The cache is cleared so that the byte comes from
// the target, and its other bits are written back unchanged.
int issue(const KernelRequest& request, const Link& link) {
    core().IN1_Clear_Mem_Cache();
    std::uint8_t mode = 0;
    if (!readByte(link.debugMode, mode)) return 0;
    if (mode & 1u) return fail(kn_error::kPending);
    // The core call takes 32-bit elements even for units of two bytes, so the 16-bit words are
    // widened first.
    std::array<std::uint32_t, 5> words{};
    std::copy(request.words.begin(), request.words.end(), words.begin());
    if (!core().IN1_Put_Mem_Endian(link.block, 5, 2, words.data())) return 0;
    mode = static_cast<std::uint8_t>(mode | 1u);
    return core().IN1_Put_Mem(link.debugMode, 1, &mode) == 1 ? 1 : 0;
}

// Sleeps with the message pump going, so the program stays responsive;
// false at once when a STOP is given meanwhile (it stays with the command's
// turn, and stops the running target as the command ends).
bool pause(std::uint32_t milliseconds) {
    const std::uint32_t start = system::tickCount();
    for (;;) {
        win::messagePump().pumpPending();
        if (win::stopRequested()) return false;
        // The unsigned difference stays right when the 32-bit tick count wraps round to 0. A wait
        // of 7 ms sleeps for at most 5 ms, then for what is left, with the messages pumped and
        // STOP checked in between.
        const std::uint32_t elapsed = system::tickCount() - start;
        if (elapsed >= milliseconds) return true;
        system::sleepMs(std::min(kSliceMs, milliseconds - elapsed));
    }
}

// By now the words hold the answer, so the kind of service is taken from request.service, which
// still has the code that was sent. The further words are printed only when the result is 0.
void printResult(const KernelRequest& request, const Link& link) {
    const std::uint16_t code = request.words[0];
    const char* name = nullptr;
    switch (code) {
    case 0: name = "E_OK"; break;
    case 0xFFAB: name = "E_TMOUT"; break;
    case 0xFF01: name = "EV_NOSTK"; break;
    case 0xFFAA: name = "E_RLWAI"; break;
    case 0xFFB7: name = "E_QOVR"; break;
    case 0xFFC1: name = "E_OBJ"; break;
    default: break;
    }
    SCRI_Printf("Error Code = ");
    if (name) SCRI_Printf("%s", name);
    else SCRI_Printf("H'%04X", code);
    SCRI_Printf("\n");
    if (code != 0) return;
    const auto& w = request.words;
    if (request.service == kCancelWakeup) {
        SCRI_Printf("wupcnt = D'%d\n", w[2]);
    } else if (request.service == kReceiveMessage) {
        SCRI_Printf("pk_msg = H'");
        if (link.longMessages) SCRI_Printf("%04X%04X", w[1], w[2]);
        else SCRI_Printf("%04X", w[2]);
        SCRI_Printf("\n");
    } else if (request.service == kGetBlock) {
        SCRI_Printf("p_blf = H'%04X%04X\n", w[3], w[1]);
    }
}

// Waits for the kernel to clear bit 0, then reads the words back over the request and prints them.
// A running target is polled ten times with nine waits between, so a unit time of 10 ms gives
// about 90 ms. A stopped target is looked at once, since its memory will not change by waiting. A
// STOP during a wait ends the polling as not completed.
int awaitResult(KernelRequest& request, const Link& link, bool running) {
    const int polls = running ? kPollsWhileRunning : 1;
    for (int poll = 0; poll < polls; ++poll) {
        // Needed on each poll, as a cached mode byte would show the request pending even after the
        // kernel has answered.
        core().IN1_Clear_Mem_Cache();
        std::uint8_t mode = 0;
        if (!readByte(link.debugMode, mode)) return 0;
        if (!(mode & 1u)) {
            std::array<std::uint32_t, 5> words{};
            if (!core().IN1_Get_Mem_Endian(link.block, 5, 2, words.data())) return 0;
            for (std::size_t i = 0; i < words.size(); ++i) request.words[i] = static_cast<std::uint16_t>(words[i]);
            printResult(request, link);
            request.words[0] = 0xFFFF;
            return 1;
        }
        if (poll + 1 < polls && !pause(link.unitTimeMs)) break;
    }
    return fail(kn_error::kNotCompleted);
}

}  // namespace

int callKernelService(Arguments& args) {
    // From the request written to its answer read, one conversation with the
    // kernel: the target's turn is held, so what the waits between deliver
    // finds the target busy, and a command begun by such a handler is refused.
    const win::TargetTurn turn;
    if (!turn) return fail(cmd_error::kStillRunning);
    const bool stopped = core().IN2_check_running() == 1;
    // Asked only while the target is stopped, since the test compares the PC with the
    // initialisation code.
    if (stopped && !kernelInitialised()) return 0;
    const auto link = linkSymbols();
    if (!link) return 0;
    KernelRequest& last = commandLanguage().targetState().kernelRequest;
    if (args.argc() == 3 && args[2]) {
        std::string word = args[2];
        toUpper(word.data());
        // Collects the answer to the stored request and sends nothing new. The word is matched in
        // any case and must be the only one after the service's place, so the command has no
        // further arguments.
        if (word == "ERROR") {
            if (!last.outstanding()) return fail(kn_error::kNotInvoked);
            return awaitResult(last, *link, !stopped);
        }
    }
    const auto request = parse(args, *link);
    if (!request) return 0;
    // From here on last refers to the stored copy, and awaitResult() writes the answer into that
    // copy too.
    last = *request;
    if (!issue(last, *link)) return 0;
    // A stopped kernel cannot answer. The request waits in target memory until the program runs,
    // and ERROR fetches the result later.
    if (stopped) return 1;
    return awaitResult(last, *link, true);
}

}  // namespace qel::targetgui
