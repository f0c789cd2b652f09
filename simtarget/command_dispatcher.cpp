/*
 * Answers each monitor request with one reply. handle() settles downloads and special frames
 * itself, looks up the two-character code of a command and passes it to the emulator, trace or
 * general commands. The handlers that read fields check them with complete() before they act, so a
 * malformed command changes nothing. Run control, memory and registers are shared with the target;
 * what the host has set is kept here, partly as plain text under its command code in settings_,
 * and is read back from there.
 */
#include "simtarget/command_dispatcher.h"

#include <algorithm>
#include <vector>

#include "simtarget/binary_reply.h"
#include "simtarget/text_reply.h"

namespace qel::sim {

namespace {

// Settings read back before the host wrote them.
std::string defaultSetting(std::string_view code) {
    // Six numbers of six digits, 36 characters in all: the shortest text validSetting() accepts
    // for this code.
    if (code == "02") return std::string("000000") + "0003FF" + "000400" + "002BFF" + "F80000" + "FFFFFF";
    if (code == "06") return std::string(65, '0');
    if (code == "0D") return "7F00000100FFFFFF0000";
    // Not a command code: setting() asks with this key for the longer default, while a value the
    // host writes is still stored under "0D".
    if (code == "0D4") return "7F00000100FFFFFF000000000000";
    if (code == "18") return "1";
    if (code == "2B") return "0";
    if (code == "D0") return "00";
    return {};
}

// Tells whether a text may be stored for a code. A code not listed here can be read back but not
// set.
bool validSetting(std::string_view code, std::string_view text) {
    if (code == "02") {
        if (text.size() < 36 || !allHex(text.substr(0, 36))) return false;
        if (text.size() == 36) return true;
        // The text has at least 37 characters here. After the space come 1 to 65 further six-digit
        // numbers: two of them make 36 + 1 + 12 = 49 characters.
        auto extra = text.substr(37);
        return text[36] == ' ' && !extra.empty() && extra.size() % 6 == 0 && extra.size() / 6 <= 65 &&
               allHex(extra);
    }
    if (code == "06") return text.size() == 65 && allHex(text);
    if (code == "0D") return (text.size() == 20 || text.size() == 28) && allHex(text);
    if (code == "18") return text == "1" || (text.size() == 7 && text[0] == '0' && allHex(text));
    if (code == "2B") return (text.size() == 1 || text.size() == 3) && allHex(text);
    // Two characters of whatever kind; unlike the other codes, this one is not held to hex digits.
    if (code == "D0") return text.size() == 2;
    return false;
}

}  // namespace

// `units` may be null, for a board without trace and events, so it is tested before each use
// below.
MonitorDispatcher::MonitorDispatcher(RunControl& run, TargetMemory& memory, RegisterFile& registers,
                                     MonitorIdentity identity, BusUnits* units)
    : run_(run), memory_(memory), registers_(registers), identity_(identity), units_(units) {}

// An address set by the host wins over the vector in memory. Otherwise memory is read at each
// call, so a program loaded later counts; the bytes 34 12 F8 give 0xF81234.
uint32_t MonitorDispatcher::resetVector() const {
    if (resetVectorSetting_) return *resetVectorSetting_;
    return static_cast<uint32_t>(memory_.read(kResetVectorAddress)) |
           static_cast<uint32_t>(memory_.read(kResetVectorAddress + 1)) << 8 |
           static_cast<uint32_t>(memory_.read(kResetVectorAddress + 2)) << 16;
}

std::string MonitorDispatcher::handle(const MonitorRequest& request) {
    switch (request.kind) {
    case MonitorRequest::Kind::Oversized:
        return reply(state::ArgumentError);
    case MonitorRequest::Kind::Download:
        return download(request);
    case MonitorRequest::Kind::Sync:
        // This monitor refuses no frame with "!", so no "!" of the host is
        // the answer to a refusal of ours: every one asks for the answer.
        return "!";
    case MonitorRequest::Kind::Command:
        break;
    }
    if (request.text.size() < 2) return reply(state::Unexecutable);
    // Both views lead into request.text and hold only as long as the request does; what is to be
    // kept must be copied.
    const std::string_view code = std::string_view(request.text).substr(0, 2);
    const std::string_view args = std::string_view(request.text).substr(2);
    auto id = findCommand(code);
    if (!id) return reply(state::Unexecutable);
    if (isEmulatorCommand(*id)) {
        // Emulator commands need the units and an emulator kind; the trace commands below need the
        // units alone.
        if (!units_ || !emulator()) return reply(state::Unexecutable);
        return emulatorCommand(*id, code, FieldReader(args), args);
    }
    if (isTraceCommand(*id)) {
        if (!units_) return reply(state::Unexecutable);
        return traceCommand(*id, code, FieldReader(args), args);
    }
    return command(*id, code, FieldReader(args), args);
}

std::string MonitorDispatcher::command(CommandId id, std::string_view code, FieldReader args,
                                       std::string_view argText) {
    // For a setting, no argument means a read; for a plain action, an argument is an error.
    const bool noArgs = argText.empty();
    switch (id) {
    case CommandId::Configuration:
        if (!noArgs) return reply(state::ArgumentError);
        return reply(state::Ok, configurationData(identity_.kind, identity_.kindId, identity_.version));
    case CommandId::Baud:
        return reply(argText.size() == 2 ? state::Ok : state::ArgumentError);
    case CommandId::SelfCheck:
    case CommandId::MapClear:
        return reply(noArgs ? state::Ok : state::ArgumentError);
    case CommandId::TraceClear:
        if (!noArgs) return reply(state::ArgumentError);
        // A board without units still answers Ok, as there is no trace to clear.
        if (units_) units_->trace.clear();
        return reply(state::Ok);
    case CommandId::Status:
        return reply(noArgs ? state::Ok : state::ArgumentError, noArgs ? "0" : "");
    case CommandId::McuStatus:
        return reply(noArgs ? state::Ok : state::ArgumentError, noArgs ? "00" : "");
    case CommandId::EmulationSize:
        return reply(noArgs ? state::Ok : state::ArgumentError, noArgs ? "0" : "");
    case CommandId::MonitorDownload:
        if (!noArgs) return reply(state::ArgumentError);
        // Makes the next firmware download deliver a new head; with four bytes already held,
        // download() would ignore the new ones.
        firmwareHead_.clear();
        return reply(state::Ok);
    case CommandId::ProgramDownload:
        return reply(noArgs ? state::Ok : state::ArgumentError);
    case CommandId::Clear:
        if (!noArgs) return reply(state::ArgumentError);
        // Stops the run only; breakpoints and stored settings stay.
        run_.stop();
        return reply(state::Ok);
    case CommandId::Reset:
        if (!noArgs) return reply(state::ArgumentError);
        run_.reset(resetVector());
        return reply(state::Ok);
    case CommandId::Watchdog:
        // Turning the watchdog off resets the processor.
        if (argText == "1" && !run_.running()) run_.reset(resetVector());
        return setting(code, argText, noArgs || validSetting(code, argText));
    case CommandId::McuDescription:
    case CommandId::DebugSetup:
    case CommandId::LanSettings:
    case CommandId::BreakMode:
    case CommandId::Clock:
        return setting(code, argText, noArgs || validSetting(code, argText));
    case CommandId::ResetVector:
        if (noArgs) {
            std::string data;
            appendHex(data, resetVector(), 6);
            return reply(state::Ok, data);
        }
        {
            uint32_t vector = args.hex(6);
            if (!args.complete()) return reply(state::ArgumentError);
            // From here on resetVector() no longer looks at memory.
            resetVectorSetting_ = vector;
        }
        return reply(state::Ok);
    case CommandId::EmulationMemory:
        return emulationMemory(args);
    case CommandId::MapSet: {
        char area = args.character();
        char attribute = args.character();
        if (!args.complete()) return reply(state::ArgumentError);
        // Stored before the breakpoints are looked at, so the new mapping holds even when the
        // answer is BreakpointsRemoved.
        mapAttributes_[area] = attribute;
        // Remapping drops the software breakpoints, and says so.
        if (emulator() && run_.hasBreakpoints()) {
            run_.clearBreakpoints();
            return reply(state::BreakpointsRemoved);
        }
        return reply(state::Ok);
    }
    case CommandId::MapGet: {
        char area = args.character();
        if (!args.complete()) return reply(state::ArgumentError);
        auto it = mapAttributes_.find(area);
        // An area that was not set reads as '0'.
        return reply(state::Ok, std::string(1, it == mapAttributes_.end() ? '0' : it->second));
    }
    case CommandId::Breakpoint:
        return breakpoint(args);
    case CommandId::ClearBreakpoints:
        if (!noArgs) return reply(state::ArgumentError);
        run_.clearBreakpoints();
        return reply(state::Ok);
    case CommandId::Go:
    case CommandId::GoBreakpoints:
    case CommandId::GoTemporary: {
        // The three forms differ in what can stop the run: GoBreakpoints turns the breakpoints on,
        // and GoTemporary adds one address after a space. The form is checked before the run
        // state, so a malformed command gets ArgumentError even while the target runs.
        uint32_t start = args.hex(6);
        std::optional<uint32_t> temporary;
        if (id == CommandId::GoTemporary) {
            args.expect(' ');
            temporary = args.hex(6);
        }
        if (!args.complete()) return reply(state::ArgumentError);
        if (run_.running()) return reply(state::Running);
        run_.go(start, id == CommandId::GoBreakpoints, temporary);
        return reply(state::Ok);
    }
    case CommandId::RunState:
        if (!noArgs) return reply(state::ArgumentError);
        return runState();
    case CommandId::Stop:
        if (!noArgs) return reply(state::ArgumentError);
        return stop();
    case CommandId::Step: {
        uint32_t count = args.hex(4);
        if (!args.complete()) return reply(state::ArgumentError);
        if (run_.running()) return reply(state::Running);
        std::string data;
        // The answer carries the number step() returns, not the number asked for.
        appendHex(data, run_.step(count), 4);
        return reply(state::Ok, data);
    }
    case CommandId::Registers:
        return registers(args);
    case CommandId::Dump:
        return dump(args);
    case CommandId::Fill:
        return fill(args);
    case CommandId::Move:
        return move(args);
    default:
        break;
    }
    return reply(state::Unexecutable);
}

// Reads or stores one setting as text. A stored text comes back exactly as the host wrote it;
// until then the default is given.
std::string MonitorDispatcher::setting(std::string_view code, std::string_view argText, bool valid) {
    if (!valid) return reply(state::ArgumentError);
    if (argText.empty()) {
        auto it = settings_.find(code);
        // Kind "4" carries a fourth LAN value.
        const std::string fallback = defaultSetting(code == "0D" && identity_.kind == '4' ? "0D4" : code);
        return reply(state::Ok, it == settings_.end() ? fallback : it->second);
    }
    // Copied into strings of its own, because both views end with the request.
    settings_[std::string(code)] = std::string(argText);
    return reply(state::Ok);
}

// Keeps the setting as text under "15": two hex digits and a character, then three characters for
// each area given.
std::string MonitorDispatcher::emulationMemory(FieldReader args) {
    // Emulation memory: debug-monitor bank, a character, up to four areas.
    if (args.atEnd()) {
        auto it = settings_.find("15");
        std::string data = it == settings_.end() ? std::string("000") : it->second.substr(0, 3);
        std::string areas = it == settings_.end() ? std::string() : it->second.substr(3);
        // A read answers with four areas whatever was stored: "0A1051" comes back as
        // "0A1051000000000".
        areas.resize(12, '0');
        return reply(state::Ok, data + areas);
    }
    std::string stored;
    appendHex(stored, args.hex(2), 2);
    stored.push_back(args.character());
    int areas = 0;
    // Stops at the first bad field or after four areas. A fifth area is left unread, so complete()
    // fails and the earlier setting stays.
    while (args.ok() && !args.atEnd() && areas < 4) {
        appendHex(stored, args.hex(2), 2);
        stored.push_back(args.character());
        ++areas;
    }
    if (!args.complete()) return reply(state::ArgumentError);
    settings_["15"] = stored;
    return reply(state::Ok);
}

std::string MonitorDispatcher::runState() const {
    // Kind "A" and the emulators are asked with the long form: bit 2 of the
    // first digit stopped, bit 1 trace data recorded, bit 0 trace pass point
    // passed. The other kinds are asked with the short one (bit 0: stopped).
    // Both carry the break cause and the program counter after the fields the
    // host reads.
    std::string data;
    const bool stopped = !run_.running();
    if (identity_.kind == 'A' || emulator()) {
        // The bits add up: stopped with trace data but no pass point passed gives 4 + 2 = 6.
        uint32_t a = stopped ? 4 : 0;
        if (units_ && !units_->trace.empty()) a |= 2;
        if (units_ && units_->trace.passed()) a |= 1;
        appendHex(data, a, 1);
        appendHex(data, causeDigit(run_.cause()), 1);
        data += "00";
    } else {
        data.push_back(stopped ? '1' : '0');
        appendHex(data, causeDigit(run_.cause()), 1);
    }
    appendHex(data, registers_.pc(), 6);
    return reply(state::Ok, data);
}

std::string MonitorDispatcher::stop() {
    run_.stop();
    std::string data;
    // Taken after the stop, so the digit is the cause run control holds from then on.
    appendHex(data, causeDigit(run_.cause()), 1);
    if (emulator()) {
        // Nine status digits: the cause, then the event that broke (third)
        // and the kind of a forbidden access (fifth).
        const bool event = run_.cause() == StopCause::EventBreak;
        const bool violation = run_.cause() == StopCause::ProtectionViolation;
        data += "0";
        // Event and access kind are filled in only for their own cause, so a number left from an
        // earlier stop does not show. A break by event 2 gives the cause digit followed by
        // 02000000.
        appendHex(data, event && units_ ? static_cast<uint32_t>(units_->breakEvent) : 0, 1);
        data += "0";
        appendHex(data, violation && units_ ? units_->violation : 0, 1);
        data += "0000";
    }
    appendHex(data, registers_.pc(), 6);
    return reply(state::Ok, data);
}

// Reads all registers or sets one; both are refused while the target runs.
std::string MonitorDispatcher::registers(FieldReader args) {
    if (run_.running()) return reply(state::Running);
    if (args.atEnd()) {
        std::string data;
        // The digits follow each other without separators, so the host has to know the order and
        // widths of kRegisterTable.
        for (int n = 0; n < kRegisterCount; ++n)
            appendHex(data, registers_.get(n), kRegisterTable[static_cast<std::size_t>(n)].digits);
        return reply(state::Ok, data);
    }
    const uint32_t number = args.hex(2);
    // The number must be checked before it indexes the table.
    if (!args.ok() || number >= static_cast<uint32_t>(kRegisterCount)) return reply(state::ArgumentError);
    const auto& row = kRegisterTable[number];
    const uint32_t value = args.hex(row.digits);
    // The digits can hold more than the register, so the value is held to its bits as well. The
    // shift needs rows of fewer than 32 bits.
    if (!args.complete() || value >= (1u << row.bits)) return reply(state::ArgumentError);
    registers_.set(static_cast<int>(number), value);
    return reply(state::Ok);
}

// Sends memory as a binary frame. `count` counts units, so word access sends twice as many bytes;
// a count of 0 gives the bare frame "(000)".
std::string MonitorDispatcher::dump(FieldReader args) {
    const uint32_t address = args.hex(6);
    const char access = args.character();
    const uint32_t count = args.hex(4);
    if (!args.complete() || (access != '0' && access != '1')) return reply(state::ArgumentError);
    BinaryReplyWriter writer;
    if (access == '0') {
        for (uint32_t i = 0; i < count; ++i) writer.data(memory_.read(address + i));
    } else {
        // A word lies at an even address and travels high byte first.
        const uint32_t base = address & ~1u;
        for (uint32_t i = 0; i < count; ++i) {
            // From address 0x401 a single word is the byte at 0x401, then the one at 0x400.
            writer.data(memory_.read(base + 2 * i + 1));
            writer.data(memory_.read(base + 2 * i));
        }
    }
    return writer.finish(2);
}

std::string MonitorDispatcher::fill(FieldReader args) {
    const uint32_t address = args.hex(6);
    const uint32_t count = args.hex(4);
    const char access = args.character();
    const uint32_t value = args.hex(4);
    if (!args.complete() || (access != '0' && access != '1')) return reply(state::ArgumentError);
    // `count` counts units here too: 3 words of 1234 at 0x400 fill six bytes with 34 12 34 12 34
    // 12. Byte access uses the low half of the value.
    const uint32_t unit = access == '0' ? 1 : 2;
    // The whole area is checked before the first write, so a refusal leaves memory as it was.
    if (!memory_.monitorWritable(address, count * unit)) return reply(state::AreaRefused);
    for (uint32_t i = 0; i < count; ++i) {
        memory_.write(address + unit * i, static_cast<uint8_t>(value));
        if (unit == 2) memory_.write(address + 2 * i + 1, static_cast<uint8_t>(value >> 8));
    }
    return reply(state::Ok);
}

std::string MonitorDispatcher::move(FieldReader args) {
    const uint32_t source = args.hex(6);
    const uint32_t destination = args.hex(6);
    const uint32_t count = args.hex(4);
    if (!args.complete()) return reply(state::ArgumentError);
    // Only the destination is checked; the source is merely read.
    if (!memory_.monitorWritable(destination, count)) return reply(state::AreaRefused);
    // All bytes are read before the first is written, so overlapping areas are copied correctly.
    std::vector<uint8_t> bytes(count);
    memory_.read(source, bytes);
    memory_.write(destination, bytes);
    return reply(state::Ok);
}

// '0' sets and '1' clears a breakpoint. A refusal to set is reported as too many points, a refusal
// to clear as a point that was not set.
std::string MonitorDispatcher::breakpoint(FieldReader args) {
    const char operation = args.character();
    const uint32_t address = args.hex(6);
    if (!args.complete()) return reply(state::ArgumentError);
    if (operation == '0') return reply(run_.setBreakpoint(address) ? state::Ok : state::TooManyPoints);
    if (operation == '1') return reply(run_.clearBreakpoint(address) ? state::Ok : state::BreakNotSet);
    return reply(state::ArgumentError);
}

// Answers for a finished download. A transfer that failed is turned down before its records are
// looked at.
std::string MonitorDispatcher::download(const MonitorRequest& request) {
    if (request.status == DownloadStatus::BadChecksum) return reply(state::ChecksumError);
    if (request.status == DownloadStatus::Malformed) return reply(state::ArgumentError);
    if (request.status == DownloadStatus::TooLarge) return reply(state::AreaRefused);
    if (request.text == "04") {
        // The monitor's own firmware: only its head matters to this board.
        for (const auto& record : request.records)
            for (uint8_t b : record.data) {
                // The head may be spread over several records or downloads. The break leaves one
                // record only, but the full head ends the later ones at their first byte.
                if (firmwareHead_.size() >= 4) break;
                firmwareHead_.push_back(static_cast<char>(b));
            }
        // Three bytes of version and one of kind number, which the configuration command reports
        // from now on. With fewer than four bytes the identity stays as it is.
        if (firmwareHead_.size() == 4) {
            identity_.version = FirmwareVersion{static_cast<uint8_t>(firmwareHead_[0]),
                                                static_cast<uint8_t>(firmwareHead_[1]),
                                                static_cast<uint8_t>(firmwareHead_[2])};
            identity_.kindId = static_cast<uint8_t>(firmwareHead_[3]);
        }
        return reply(state::Ok);
    }
    // All records are checked before one is written; in a single pass, a refused third record
    // would leave the first two in memory.
    for (const auto& record : request.records)
        if (!memory_.monitorWritable(record.address, static_cast<uint32_t>(record.data.size())))
            return reply(state::AreaRefused);
    for (const auto& record : request.records) memory_.write(record.address, record.data);
    return reply(state::Ok);
}

}  // namespace qel::sim
