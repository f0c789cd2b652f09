// Raw transport blocks, queries, expressions, loading, events, the gate and
// the command language.
#include "core/api/err.h"
#include "core/api/evt.h"
#include "core/api/exp.h"
#include "core/api/in1.h"
#include "core/api/load.h"
#include "core/api/raw_blocks.h"
#include "host/frame/automation/automation_modules.h"
#include "host/frame/automation/automation_object.h"
#include "host/frame/automation/method_handlers.h"
#include "host/frame/errors/err_functions.h"
#include "host/srcwin/scri_functions.h"
#include "host/srcwin/script_console.h"
#include "host/srcwin/script_output.h"
#include "platform/window/target_turn.h"
#include "targetgui/api/cmd.h"
#include "transport/api/com.h"

#include <vector>

namespace qel::host::automation::methods {
namespace {

ModuleHandle transport() { return automationModules().transport; }

constexpr std::int32_t kErrShortReceive = 16009;
// "Can't execute that command, when the target program is running."
constexpr std::int32_t kErrTargetBusy = 16213;
// "The receiving has stopped as your request after %d of %d bytes."
constexpr std::int32_t kErrReceiveStopped = 16391;

}  // namespace

std::int32_t sendBlock(MethodCall& call) {
    const std::string& data = call.bytes(0);
    const std::int32_t length = call.integer(1);
    // The length may not reach past the data given, nor past the block size.
    if (data.size() > kBlockLimit || length < 0 || std::size_t(length) > data.size()) {
        return call.refuse(kErrOutOfRange);
    }
    auto send = QEL_AUTOMATION_BIND(transport(), COM_SendBlock);
    auto counted = QEL_AUTOMATION_BIND(core(), QEL_RawBlockSent);
    // The target answers the block's frames in the link: the core counts
    // those answers, so that its next command does not read one as its own.
    return call.ret(raw_blocks::sendAndTell(send, counted, data.data(), length));
}

// The whole gathering is one piece of target work: a STOP given while it
// waits (a client's Stop_exe, the tool bar's Stop) is its own, ends the
// link's wait at once instead of at the time-out, and ends the call with
// the bytes gathered so far and an error that says how many they are.
std::int32_t receiveBlock(MethodCall& call) {
    const std::int32_t count = call.integer(1);
    if (count < 0 || count > std::int32_t(kBlockLimit)) return call.refuse(kErrOutOfRange);
    auto receive = QEL_AUTOMATION_BIND(transport(), COM_ReceiveBlock);
    auto arrived = QEL_AUTOMATION_BIND(transport(), COM_Return_data_size);
    auto lastError = QEL_AUTOMATION_BIND(transport(), COM_GetLastError);
    auto currentError = QEL_AUTOMATION_BIND(core(), ERR_GetErrID);
    auto errorData = QEL_AUTOMATION_BIND(core(), ERR_SetErrdata);
    auto readOff = QEL_AUTOMATION_BIND(core(), QEL_RawBlockTaken);

    const win::TargetTurn turn;
    if (!turn) return call.refuse(kErrTargetBusy);
    const win::StopEndsLinkWaits stoppable;
    // Whatever runs is stopped too, as the gathering's turn ends.
    const win::TakenStopGoesBack stopGoesBack;
    // However the gathering ends, what it read off the link is no longer
    // owed to the core's commands.
    raw_blocks::Gathered taken(readOff);
    std::string& gathered = taken.bytes;
    std::vector<char> buffer(kBlockLimit);
    std::int32_t result = 1;
    const auto stopped = [&] {
        if (!win::takeStop()) return false;
        ERR_SetErrMsg(kErrReceiveStopped, std::uint32_t(gathered.size()));
        errorData(1, std::uint32_t(count));
        call.set(0, Bytes{gathered});
        return true;
    };
    while (std::int32_t(gathered.size()) < count) {
        if (stopped()) return call.ret(0);
        const std::int32_t wanted = count - std::int32_t(gathered.size());
        result = receive(buffer.data(), wanted);
        if (result) {
            gathered.append(buffer.data(), std::size_t(wanted));
            break;
        }
        ERR_SetErrMsg(lastError());
        const bool shortRead = currentError() == kErrShortReceive;
        int size = 0;
        if (shortRead) result = arrived(&size);
        // A size beyond what was asked for cannot have come from this block.
        const bool some = shortRead && size > 0 && size <= wanted;
        if (some) gathered.append(buffer.data(), std::size_t(size));
        if (stopped()) return call.ret(0);
        if (!some) return kSFalse;
    }
    call.set(0, Bytes{gathered});
    return call.ret(result);
}

std::int32_t getMcuInfo(MethodCall& call) {
    call.set(1, QEL_AUTOMATION_BIND(core(), IN1_Get_mcu_info)(call.integer(0)));
    return kSOk;
}

std::int32_t getServiceInfo(MethodCall& call) {
    call.set(1, QEL_AUTOMATION_BIND(core(), IN1_Get_service_info)(call.integer(0)));
    return kSOk;
}

std::int32_t getMcuInfo2(MethodCall& call) {
    getMcuInfo(call);
    return call.ret(1);
}

std::int32_t getServiceInfo2(MethodCall& call) {
    getServiceInfo(call);
    return call.ret(1);
}

std::int32_t eval(MethodCall& call) {
    if (call.text(0).size() > kTextLimit) return call.refuse(kErrOutOfRange);
    std::uint32_t value = 0;
    const std::int32_t result =
        QEL_AUTOMATION_BIND(core(), EXP_Eval)(call.text(0).c_str(), call.integer(1), call.integer(2), &value);
    call.set(3, std::int32_t(value));
    return call.ret(result);
}

std::int32_t loadFile(MethodCall& call) {
    const std::string& file = call.text(0);
    if (file.empty()) {
        // No file to name: none is left from an earlier error either.
        ERR_SetErrMsg(kErrCannotOpenTarget, "");
        return call.ret(0);
    }
    if (file.size() > kTextLimit) return call.refuse(kErrOutOfRange);
    return call.ret(QEL_AUTOMATION_BIND(core(), LOAD_File2)(file.c_str(), call.integer(1)));
}

std::int32_t fireEvent(MethodCall& call) {
    call.object.fireEvent(call.integer(0));
    return kSOk;
}

std::int32_t happen(MethodCall& call) {
    QEL_AUTOMATION_BIND(core(), EVT_Happen)(call.integer(0));
    return kSOk;
}

std::int32_t happen2(MethodCall& call) {
    call.set(1, QEL_AUTOMATION_BIND(core(), EVT_Happen)(call.integer(0)));
    return kSOk;
}

std::int32_t dispErrMsg(MethodCall& call) { return call.ret(ERR_DispErrMsg() != 0 ? 1 : 0); }

std::int32_t lock(MethodCall& call) {
    call.object.lock();
    return call.ret(1);
}

std::int32_t unlock(MethodCall& call) {
    call.object.unlock();
    return call.ret(1);
}

std::int32_t requestMode(MethodCall& call) {
    call.set(1, QEL_AUTOMATION_BIND(core(), EVT_RequestMode)(call.integer(0)));
    return kSOk;
}

std::int32_t puts(MethodCall& call) {
    if (call.text(0).size() > kLineTextLimit) return call.refuse(kErrOutOfRange);
    SCRI_Puts((call.text(0) + "\n").c_str());
    return kSOk;
}

std::int32_t cmdParse(MethodCall& call) {
    if (call.text(0).size() > kLineTextLimit) return call.refuse(kErrOutOfRange);
    auto parse = QEL_AUTOMATION_BIND(automationModules().targetGui, CMD_parse);
    // A command line may step or wait for ever: stopped as STOP would stop
    // it once nobody waits for its answer.
    auto stop = QEL_AUTOMATION_BIND(core(), IN1_Stop_exe);
    call.context.whenCallerLeaves([stop] { stop(); });
    std::string line = call.text(0) + "\n";
    ScriptConsole* window = GetScrWnd();
    if (window) window->setBusy(true);
    SCRI_Puts(line.c_str());
    std::vector<char> buffer(line.begin(), line.end());
    buffer.push_back('\0');
    // The whole line is one piece of target work: other clients' calls wait
    // until it returns, not only while one of its commands waits for its
    // reply, and a STOP given meanwhile is the line's and ends it.
    std::int32_t result = 0;
    if (const ScriptOutput::WholeLine whole; whole) {
        result = parse(buffer.data());
    } else {
        ERR_SetErrMsg(kErrTargetBusy);
    }
    SCRI_Puts(">");
    // The command may have closed the window.
    if (window && GetScrWnd() == window) window->setBusy(false);
    call.ret(result);
    return kSOk;
}

std::int32_t nothing(MethodCall&) { return kSOk; }

}  // namespace qel::host::automation::methods
