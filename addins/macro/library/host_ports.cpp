/*
 * Connects the macro engine's ports to the host: the script window, errors, the clock, child
 * processes, the command parser and the trace functions. The small ports pass their calls straight
 * on. Entry points looked up by name may be missing, which ends in an empty result, an error
 * number or a function left unbound. SpawnedProcessRunner holds the longest path: it starts a
 * program, passes on its output while it watches for a stop, and collects the exit status.
 */
#include "addins/macro/library/host_ports.h"

#include "host/frame/errors/err_functions.h"
#include "host/frame/app/run_state.h"
#include "host/frame/app/vqb_core_app.h"
#include "host/srcwin/scri_functions.h"
#include "host/srcwin/scri_program_functions.h"
#include "host/srcwin/script_console.h"
#include "platform/module/proc_binder.h"
#include "platform/system/tick_count.h"
#include "targetgui/api/cmd.h"
#include "targetgui/api/errtable.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <ctime>

extern char** environ;

namespace qel::macro {
namespace {

constexpr std::int32_t kTargetRunning = 260;
constexpr int kPollMilliseconds = 10;
constexpr std::size_t kReadChunk = 4096;

// Every item gets a newline, the last one too: a and b become a, newline, b, newline. An empty
// list gives an empty string.
std::string joinLines(const std::vector<std::string>& items) {
    std::string text;
    for (const auto& item : items) {
        text += item;
        text += '\n';
    }
    return text;
}

}  // namespace

void ScriptWindowPort::puts(std::string_view text) {
    // A string_view need not end in a zero byte, while SCRI_Puts is given a C string, so the text
    // is copied first.
    const std::string copy(text);
    SCRI_Puts(copy.c_str());
}
void ScriptWindowPort::echoOn() { SCRI_EchoOn(); }
void ScriptWindowPort::echoOff() { SCRI_EchoOff(); }
std::optional<std::string> ScriptWindowPort::gets() {
    const char* line = SCRI_Gets();
    // Null alone means that there is no line; an empty line comes back as an empty string.
    if (!line) return std::nullopt;
    return std::string(line);
}

bool ScriptStopPoll::stopPressed() {
    // The check pumps the pending messages, a Stop command among them.
    if (SCRI_CheckStop() == 1 && SCRI_CheckStopButton() == 1) return true;
    return SCRI_CheckProgramStop() == 1;
}
void ScriptStopPoll::runStarted() { SCRI_ProgramStarted(); }
void ScriptStopPoll::runEnded() { SCRI_ProgramEnded(); }

void FrameHostPort::setError(std::int32_t number) { ERR_SetErrMsg(number); }
void FrameHostPort::setError(std::int32_t number, std::uint32_t value) { ERR_SetErrMsg(int(number), value); }
void FrameHostPort::setError(std::int32_t number, const char* text) { ERR_SetErrMsg(int(number), text); }
// The function pointer may be unbound, and then the error reads as 0.
std::uint32_t FrameHostPort::currentError() { return core_.ERR_GetErrID ? core_.ERR_GetErrID() : 0; }
void FrameHostPort::showError() { ERR_DispErrMsg(); }
bool FrameHostPort::targetRunning(bool force) {
    std::int32_t state = 0;
    // Any result but 1 counts as not running, whatever state holds.
    return VQB_Check_run(&state, force ? 1 : 0) == 1 && state == kTargetRunning;
}

std::uint32_t SystemClock::tickCount() { return system::tickCount(); }

LocalTime SystemClock::now() {
    // One clock reading serves both the seconds and the milliseconds, so the two belong to the
    // same moment.
    const auto clock = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(clock);
    std::tm local{};
    ::localtime_r(&seconds, &local);
    const auto milliseconds =
        std::chrono::duration_cast<std::chrono::milliseconds>(clock.time_since_epoch()).count() % 1000;
    // tm counts years from 1900 and months from 0, so 124 and 0 become 2024 and 1. The weekday
    // keeps its count from Sunday as 0 and stands before the day of the month.
    return {local.tm_year + 1900, local.tm_mon + 1, local.tm_wday, local.tm_mday,
            local.tm_hour,        local.tm_min,     local.tm_sec,  int(milliseconds)};
}

void SystemClock::pause(std::uint32_t milliseconds) { system::sleepMs(milliseconds); }

// Gives the exit status, or nothing when the program could not be started, was stopped or was
// ended by a signal. The caller is held until the child has ended, and both callbacks run on its
// thread.
std::optional<int> SpawnedProcessRunner::run(const Request& request) {
    if (request.argv.empty()) return std::nullopt;
    int pipeFds[2];
    // Close-on-exec keeps both ends out of other programs started meanwhile; the copies that dup2
    // makes in the child do not carry the flag.
    if (::pipe2(pipeFds, O_CLOEXEC) != 0) return std::nullopt;
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_init(&attributes);
    // With no input to read, the child cannot wait for the host's standard input.
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 2);
    // The actions run in the order they were added, so this must follow the two dup2 calls, which
    // still need the pipe's own descriptor.
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    // Group 0 makes the child the leader of a new group numbered like its pid, so that the kill of
    // -child below reaches the programs it starts as well and not the host.
    posix_spawnattr_setpgroup(&attributes, 0);
    // An ignored signal stays ignored across exec, so SIGPIPE is put back to its default for the
    // child.
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGDEF);
    std::vector<char*> argv;
    // The pointers borrow the strings of request.argv, which must stay unchanged until the spawn.
    for (const auto& word : request.argv) argv.push_back(const_cast<char*>(word.c_str()));
    argv.push_back(nullptr);
    pid_t child = 0;
    // The result is itself the error number, not -1 with errno. The program is searched for in
    // PATH when its name has no slash.
    const int started = ::posix_spawnp(&child, argv[0], &actions, &attributes, argv.data(), environ);
    // The parent's write end is closed right after this as well; while it stayed open, the pipe
    // would never report its end.
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    ::close(pipeFds[1]);
    if (started != 0) {
        ::close(pipeFds[0]);
        return std::nullopt;
    }
    // Output is read and the stop button looked at until the program has
    // ended, also when it closed its output early and runs on.
    bool stopped = false;
    bool reading = true;
    int status = 0;
    char buffer[kReadChunk];
    // Waits up to timeout milliseconds and passes on one chunk. True only when bytes came; the end
    // of the output or a read error other than EINTR also clears reading.
    const auto drain = [&](int timeout) {
        pollfd reader{pipeFds[0], POLLIN, 0};
        if (::poll(&reader, 1, timeout) <= 0) return false;
        const ssize_t got = ::read(pipeFds[0], buffer, sizeof buffer);
        if (got <= 0) {
            reading = got < 0 && errno == EINTR;
            return false;
        }
        if (request.output) request.output(std::string_view(buffer, std::size_t(got)));
        return true;
    };
    for (;;) {
        // Asked until the first yes. After the kill the loop goes on, so that waitpid still
        // collects the child.
        if (!stopped && request.stopRequested && request.stopRequested()) {
            ::kill(-child, SIGKILL);
            stopped = true;
        }
        // Either branch waits up to 10 milliseconds, which keeps the loop from spinning while the
        // child is silent.
        if (reading) drain(kPollMilliseconds);
        else ::poll(nullptr, 0, kPollMilliseconds);
        const pid_t ended = ::waitpid(child, &status, WNOHANG);
        // waitpid gives 0 while the child still runs; an error other than EINTR ends the loop too,
        // since there is nothing left to wait for.
        if (ended == child || (ended < 0 && errno != EINTR)) break;
    }
    // What the program wrote just before it ended.
    while (reading && !stopped && drain(0)) {
    }
    ::close(pipeFds[0]);
    if (stopped || !WIFEXITED(status)) return std::nullopt;
    return WEXITSTATUS(status);
}

bool GuiCommandPort::scriptWindowOpen() { return GetScrWnd() != nullptr; }

int GuiCommandPort::runLine(const std::string& line, const std::vector<std::string>& fileRoots) {
    host::ScriptConsole* console = GetScrWnd();
    if (!console) return 1;
    using ParseRestricted = int (*)(char*, const char*, const char*);
    auto parse = reinterpret_cast<ParseRestricted>(
        module::findEntryPoint(vqbApp().GetVqbGuiDllInstance(), "CMD_ParseRestricted"));
    // Both lists are captured by reference below, so the callback must not be kept beyond this
    // call.
    const std::string roots = joinLines(fileRoots);
    const std::string commands = joinLines(settings_.systemCommands);
    return console->runForeign(line, [&](std::string& buffer) {
        if (parse) return parse(buffer.data(), roots.c_str(), commands.c_str());
        // Without the parser the line is not run: the error is set and the callback returns 0.
        ERR_SetErrMsg(2610);
        return 0;
    });
}

std::optional<std::string> GuiErrorTextPort::text(std::uint32_t number, bool english) {
    decltype(&::searchErrTable) search = nullptr;
    // A missing entry point is reported by an exception, which becomes an empty result here, just
    // like a number without a row.
    try {
        module::ProcBinder(search, vqbApp().GetVqbGuiDllInstance(), "searchErrTable");
    } catch (const module::MissingEntryPoint&) {
        return std::nullopt;
    }
    const ErrorTableRow* row = search(number);
    if (!row) return std::nullopt;
    return std::string(english ? row->english : row->japanese);
}

const TraceFunctions& CoreTracePort::functions() {
    if (!TraceBindingDone) {
        // Set before the binding starts, so a missing name is not looked up again on each call but
        // only after reset().
        TraceBindingDone = true;
        const ModuleHandle core = vqbApp().GetVqbDllInstance();
        try {
// Names are bound in table order, and the first missing one throws out of the whole list.
#define QEL_BIND(name, type) module::ProcBinder(functions_.name, core, #name);
            QEL_MACRO_TRACE_TABLE(QEL_BIND)
#undef QEL_BIND
        } catch (const module::MissingEntryPoint&) {
            // The names after the missing one stay unbound; the services
            // that need them fail.
        }
    }
    return functions_;
}

// Lets the next functions() call bind afresh. References handed out earlier point at the same
// table, so their holders see it emptied.
void CoreTracePort::reset() {
    TraceBindingDone = false;
    functions_ = TraceFunctions{};
}

}  // namespace qel::macro
