// The commands only emulator boards (and, for the trace, kind "A") execute.
#include "simtarget/command_dispatcher.h"

#include <array>

#include "simtarget/binary_reply.h"
#include "simtarget/text_reply.h"

namespace qel::sim {

namespace {

// "75": a, b, then c (one digit) when b is "0", then d (four digits) when b
// is "0" or "1".
bool validTraceMode(std::string_view t) {
    // b must be present before it can choose the length: 7 for "0", 6 for "1", otherwise 2. So
    // "0001234" and "011234" pass, while "0101234" is one character too long. Only the part after
    // a and b has to be hexadecimal.
    if (t.size() < 2) return false;
    const std::size_t want = t[1] == '0' ? 7 : t[1] == '1' ? 6 : 2;
    return t.size() == want && allHex(t.substr(2));
}

// "7D": a; b when a is "0"; e when b is "1" or "2"; then two values for e
// "0", one for e "1" or "2".
bool validWriteCondition(std::string_view t) {
    if (t.empty()) return false;
    // The expected length grows as each character reveals which fields follow, and each
    // character's presence is tested before it is read. "0103F12" has a "0", b "1" and e "0", so
    // it needs 3 + 4 = 7 characters; "0113F" needs 3 + 2 = 5.
    std::size_t want = 1;
    if (t[0] == '0') {
        if (t.size() < 2) return false;
        want = 2;
        if (t[1] == '1' || t[1] == '2') {
            if (t.size() < 3) return false;
            want = 3 + (t[2] == '0' ? 4 : (t[2] == '1' || t[2] == '2') ? 2 : 0);
        }
    }
    // substr throws when its start lies past the end, so a text shorter than three characters
    // starts at its own size and leaves an empty rest.
    return t.size() == want && allHex(t.substr(std::min<std::size_t>(3, t.size())));
}

// Measured values travel as ten digits, their low 40 bits. appendHex takes only 32 bits at a time,
// so the upper 32 go first and the low byte follows: 0x123456789A becomes "12345678" and "9A".
void appendMeasured(std::string& out, uint64_t value) {
    appendHex(out, static_cast<uint32_t>(value >> 8), 8);
    appendHex(out, static_cast<uint32_t>(value & 0xFF), 2);
}

}  // namespace

std::string MonitorDispatcher::emulatorCommand(CommandId id, std::string_view code, FieldReader args,
                                               std::string_view argText) {
    BusUnits& u = *units_;
    const bool noArgs = argText.empty();
    // The same logic, pattern and table cases serve both blocks; a code that starts with "7"
    // selects the trace, any other the event break. The code must not be empty.
    const auto block = (code[0] == '7') ? EventUnit::Trace : EventUnit::EventBreak;
    switch (id) {
    case CommandId::Event: {
        // One digit names the event and must be below kEvents before it is used as an index. With
        // nothing after it the command reads the event, otherwise the rest of the text is its new
        // setting.
        const uint32_t number = args.hex(1);
        if (!args.ok() || number >= static_cast<uint32_t>(EventUnit::kEvents)) return reply(state::ArgumentError);
        if (args.atEnd()) return reply(state::Ok, u.events.event(static_cast<int>(number)));
        return reply(u.events.setEvent(static_cast<int>(number), argText.substr(1)) ? state::Ok
                                                                                      : state::ArgumentError);
    }
    case CommandId::ProcessId:
    case CommandId::EventProcessId: {
        // Kept per selector and read back.
        if (argText.empty()) return reply(state::ArgumentError);
        // The selector character is part of the key, so each selector of each command code has its
        // own entry in settings_.
        const std::string key = std::string(code) + argText[0];
        // Full length of a write including the selector: 16 value characters for ProcessId, 3 for
        // EventProcessId.
        const std::size_t size = id == CommandId::ProcessId ? 17 : 4;
        if (argText.size() == 1) {
            auto it = settings_.find(key);
            // A selector that was never written reads as zeros of the stored length. For
            // EventProcessId the reply then drops the first stored character, so a write of three
            // is read back as two.
            std::string value = it != settings_.end() ? it->second : std::string(size - 1, '0');
            return reply(state::Ok, id == CommandId::ProcessId ? value : value.substr(1));
        }
        if (argText.size() != size) return reply(state::ArgumentError);
        settings_[key] = std::string(argText.substr(1));
        return reply(state::Ok);
    }
    case CommandId::Logic: {
        if (noArgs) return reply(state::Ok, u.events.logicText(block));
        const char mode = args.character();
        const uint32_t mask = args.hex(2);
        // Nothing is passed on until the text has proved to be exactly one mode character and two
        // mask digits; a short or overlong text leaves the old logic in place.
        if (!args.complete()) return reply(state::ArgumentError);
        u.events.setLogic(block, mode, mask);
        return reply(state::Ok);
    }
    case CommandId::Pattern:
        if (noArgs) return reply(state::Ok, u.events.patternText(block));
        return reply(u.events.setPattern(block, argText) ? state::Ok : state::ArgumentError);
    case CommandId::TableReset:
        if (!noArgs) return reply(state::ArgumentError);
        u.events.resetTable(block);
        return reply(state::Ok);
    case CommandId::Table:
        if (noArgs) return reply(state::Ok, u.events.table(block));
        u.events.setTable(block, argText);
        return reply(state::Ok);
    case CommandId::Protect: {
        const char attribute = args.character();
        // The second character must be present but its value is ignored. The whole text is
        // therefore 14 characters: attribute, this one, and two six-digit addresses.
        args.character();
        const uint32_t first = args.hex(6);
        const uint32_t last = args.hex(6);
        // Both ends belong to the range, so first equal to last is accepted and covers a single
        // address.
        if (!args.complete() || first > last || attribute < '0' || attribute > '7')
            return reply(state::ArgumentError);
        // Tested after the arguments: a malformed command gets ArgumentError even while the
        // program runs, and a valid one changes no protection until it has stopped.
        if (run_.running()) return reply(state::Running);
        u.protection.set(first, last, attribute);
        return reply(state::Ok);
    }
    case CommandId::ProtectRead: {
        const uint32_t address = args.hex(6);
        if (!args.complete()) return reply(state::ArgumentError);
        // The reply gives the end of the run that holds the address, in six digits, followed by
        // its attribute character.
        const auto [last, attribute] = u.protection.runAt(address);
        std::string data;
        appendHex(data, last, 6);
        data.push_back(attribute);
        return reply(state::Ok, data);
    }
    case CommandId::ProtectBase: {
        std::string data;
        // Without arguments the base is read as two digits; with exactly two digits it is
        // replaced.
        if (noArgs) {
            appendHex(data, u.protection.base(), 2);
            return reply(state::Ok, data);
        }
        const uint32_t base = args.hex(2);
        if (!args.complete()) return reply(state::ArgumentError);
        u.protection.setBase(base);
        return reply(state::Ok);
    }
    case CommandId::HardwareBreak: {
        if (noArgs) {
            // Until the first write the setting reads as 18 zeros, the same length that a write
            // must have.
            auto it = settings_.find(code);
            return reply(state::Ok, it != settings_.end() ? it->second : std::string(18, '0'));
        }
        // The first 14 and the last 2 characters must be hexadecimal; the two between them, at
        // positions 14 and 15, may be anything.
        if (argText.size() != 18 || !allHex(argText.substr(0, 14)) || !allHex(argText.substr(16)))
            return reply(state::ArgumentError);
        settings_[std::string(code)] = std::string(argText);
        return reply(state::Ok);
    }
    default:
        // No case has consumed anything from args on this path, so measureCommand receives a
        // reader that still stands at the start of argText.
        return measureCommand(id, args, argText);
    }
}

// Serves the codes that emulatorCommand does not handle itself. Most cases look at argText
// directly; only MeasureData, with its several fields, goes through the reader.
std::string MonitorDispatcher::measureCommand(CommandId id, FieldReader args, std::string_view argText) {
    MeasurementUnit& m = units_->measurement;
    const bool noArgs = argText.empty();
    // Gives 0 to 3 for a channel digit and -1 for anything else; each case must test for -1 before
    // it indexes a channel.
    auto channelOf = [](char c) { return c >= '0' && c <= '3' ? c - '0' : -1; };
    switch (id) {
    case CommandId::Measure:
        if (noArgs) return reply(state::Ok, m.mode);
        // A mode is a single character other than "1", or "1" with one more character: "0" and
        // "12" pass, "1" and "05" do not.
        if (!((argText.size() == 1 && argText[0] != '1') || (argText.size() == 2 && argText[0] == '1')))
            return reply(state::ArgumentError);
        m.mode = std::string(argText);
        return reply(state::Ok);
    case CommandId::MeasureEvent: {
        if (noArgs) return reply(state::ArgumentError);
        const int channel = channelOf(argText[0]);
        if (channel < 0) return reply(state::ArgumentError);
        if (argText.size() == 1) {
            // This is a copy, so trimming it for the reply leaves the stored setting whole.
            std::string fields = m.channel(channel).setting;
            // The last character of a written "0" setting is not read back.
            if (fields[0] == '0') fields.pop_back();
            return reply(state::Ok, fields);
        }
        return reply(m.configure(channel, argText.substr(1)) ? state::Ok : state::ArgumentError);
    }
    case CommandId::MeasureStart:
        if (!noArgs) return reply(state::ArgumentError);
        m.clearAll();
        return reply(state::Ok);
    case CommandId::MeasureCount: {
        // A text of the wrong length is folded into the same -1 as a bad digit, so one test covers
        // both.
        const int channel = argText.size() == 1 ? channelOf(argText[0]) : -1;
        if (channel < 0) return reply(state::ArgumentError);
        std::string data;
        appendHex(data, static_cast<uint32_t>(m.channel(channel).history.size()), 4);
        return reply(state::Ok, data);
    }
    case CommandId::MeasureData: {
        const int channel = channelOf(args.character());
        // A literal "1" has to follow the channel digit; any other character marks the reader as
        // failed, and complete() reports it below.
        args.expect('1');
        const uint32_t first = args.hex(4);
        const uint32_t count = args.hex(4);
        if (!args.complete() || channel < 0) return reply(state::ArgumentError);
        const auto& history = m.channel(channel).history;
        // Values are numbered from 1. With ten in the history, first 9 and count 2 give 8 + 2 = 10
        // and pass, count 3 gives 11 and is refused. Testing first for zero beforehand keeps first
        // - 1 from wrapping, and with four-digit fields the sum cannot overflow.
        if (first < 1 || count < 1 || first - 1 + count > history.size()) return reply(state::ArgumentError);
        std::string data;
        for (uint32_t i = 0; i < count; ++i) appendMeasured(data, history[first - 1 + i]);
        return reply(state::Ok, data);
    }
    case CommandId::MeasuredTime: {
        if (!noArgs) return reply(state::ArgumentError);
        std::string data;
        // The time is taken from the trace recorder's clock, not from the measurement unit.
        appendMeasured(data, units_->trace.now());
        return reply(state::Ok, data);
    }
    case CommandId::MeasuredPeriods: {
        const int channel = argText.size() == 1 ? channelOf(argText[0]) : -1;
        if (channel < 0) return reply(state::ArgumentError);
        const auto& c = m.channel(channel);
        std::string data;
        // Three ten-digit values and an eight-digit count, in this fixed order, make a reply of 38
        // digits.
        appendMeasured(data, c.maximum);
        appendMeasured(data, c.minimum);
        appendMeasured(data, c.total);
        appendHex(data, c.count, 8);
        return reply(state::Ok, data);
    }
    case CommandId::MeasureClear:
        if (noArgs) {
            m.clearAll();
            return reply(state::Ok);
        }
        // One channel digit clears that channel alone; without arguments every channel was cleared
        // above.
        if (argText.size() != 1 || channelOf(argText[0]) < 0) return reply(state::ArgumentError);
        m.clear(channelOf(argText[0]));
        return reply(state::Ok);
    default:
        return reply(state::Unexecutable);
    }
}

std::string MonitorDispatcher::traceCommand(CommandId id, std::string_view code, FieldReader args,
                                            std::string_view argText) {
    TraceRecorder& trace = units_->trace;
    const bool noArgs = argText.empty();
    // Common path of the settings that are only kept and read back. Without arguments it returns
    // the stored text, or the fallback until something was written; otherwise the text is stored
    // under the command code, but only if valid accepts it.
    auto stored = [&](std::string_view fallback, bool (*valid)(std::string_view)) {
        if (noArgs) {
            auto it = settings_.find(code);
            return reply(state::Ok, it != settings_.end() ? it->second : std::string(fallback));
        }
        if (!valid(argText)) return reply(state::ArgumentError);
        settings_[std::string(code)] = std::string(argText);
        return reply(state::Ok);
    };
    switch (id) {
    case CommandId::TraceClock:
        return stored("0", [](std::string_view t) { return t.size() == 1; });
    case CommandId::TraceMode:
        return stored("02", validTraceMode);
    case CommandId::TraceCondition:
        return stored("1", validWriteCondition);
    case CommandId::TraceCycles: {
        int32_t first = 0;
        int32_t last = 0;
        if (!noArgs) return reply(state::ArgumentError);
        // range fills first and last; when it reports false there is nothing to return and the
        // command fails.
        if (!trace.range(first, last)) return reply(state::ArgumentError);
        std::string data;
        // Cycle numbers can be negative and travel as 16-bit two's complement: -3 is sent as FFFD.
        // traceRead turns them back through int16_t.
        appendHex(data, static_cast<uint32_t>(first) & 0xFFFF, 4);
        appendHex(data, static_cast<uint32_t>(last) & 0xFFFF, 4);
        return reply(state::Ok, data);
    }
    case CommandId::TraceStop:
        if (!noArgs) return reply(state::ArgumentError);
        trace.stop();
        return reply(state::Ok);
    case CommandId::TraceRestart:
        if (!noArgs) return reply(state::ArgumentError);
        trace.restart();
        return reply(state::Ok);
    case CommandId::TraceRead:
        return traceRead(args);
    default:
        return reply(state::Unexecutable);
    }
}

std::string MonitorDispatcher::traceRead(FieldReader args) {
    // The cast through int16_t restores the sign, so FFFD means cycle -3 and not 65533.
    const auto first = static_cast<int32_t>(static_cast<int16_t>(args.hex(4)));
    const uint32_t count = args.hex(4);
    const uint32_t mask = args.hex(2);
    if (!args.complete() || count > 128) return reply(state::ArgumentError);
    const TraceRecorder& trace = units_->trace;
    // Every requested cycle is looked up before any output, so the command yields all of them or
    // an error. The loop below relies on this when it dereferences at() without a test.
    for (uint32_t i = 0; i < count; ++i)
        if (!trace.at(first + static_cast<int32_t>(i))) return reply(state::ArgumentError);
    // Column by column, as the records travel: address, data, status, the
    // first extra byte, five time bytes, the second extra byte; the mask
    // leaves fields out.
    std::array<uint32_t, 14> sums{};
    BinaryReplyWriter writer;
    // Fourteen bytes per cycle is the upper limit, reached when the mask leaves nothing out.
    writer.reserve(count * sums.size());
    std::size_t columns = 0;
    for (uint32_t i = 0; i < count; ++i) {
        const SimTraceCycle& c = *trace.at(first + static_cast<int32_t>(i));
        std::size_t col = 0;
        // col restarts at 0 for each cycle, so the order of the calls below decides which sum a
        // byte is added to. The mask is the same for all cycles, which keeps a column's bytes on
        // one sum.
        auto out = [&](uint8_t b) { writer.data(b, sums[col++]); };
        out(static_cast<uint8_t>(c.address >> 16));
        out(static_cast<uint8_t>(c.address >> 8));
        out(static_cast<uint8_t>(c.address));
        out(static_cast<uint8_t>(c.data >> 8));
        out(static_cast<uint8_t>(c.data));
        out(static_cast<uint8_t>(c.status >> 8));
        out(static_cast<uint8_t>(c.status));
        if (!(mask & 0x20)) out(0);
        // The 40-bit time goes out with its highest byte first.
        if (!(mask & 0x40))
            for (int k = 4; k >= 0; --k) out(static_cast<uint8_t>(c.time >> (8 * k)));
        if (!(mask & 0x80)) out(0);
        columns = col;
    }
    // With no cycles the loop never set columns, so the number is worked out from the mask: 14 for
    // mask 00, 7 for mask E0. A field added to the loop must be added here too.
    if (count == 0) columns = 7 + ((mask & 0x20) ? 0 : 1) + ((mask & 0x40) ? 0 : 5) + ((mask & 0x80) ? 0 : 1);
    return writer.finishColumns(sums.data(), columns, 2);
}

}  // namespace qel::sim
