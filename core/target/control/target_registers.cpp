/*
 * Keeps a host copy of the register set and goes to the monitor for it once a poll shows the
 * target stopped. Reads by number pass through refresh and read into values_, and writes check the
 * value, update the copy and then send it. The call-stack walk takes its start from those
 * registers and keeps its position between calls, so a walk has to begin with mode kFirst. The MCU
 * description is held separately and, once set, is answered without asking the target.
 */
#include "core/target/control/target_registers.h"

#include "core/api/cppdb.h"
#include "core/api/load.h"
#include "core/target/control/control_settings.h"
#include "core/target/control/pending_services.h"
#include "core/target/control/target_control.h"
#include "core/target/control/target_errors.h"
#include "core/target/core_frame.h"
#include "core/target/error_state.h"

namespace qel::core::control {
namespace {

constexpr std::uint32_t kBankBit = 1u << 4;
constexpr int kMaxWalk = 20;

}  // namespace

bool TargetRegisters::refresh() { return LOAD_IsLoading() != 0 || read(); }

bool TargetRegisters::read() {
    const std::int32_t state = t_.run().poll();
    if (state == 0) return false;
    // Success with the old copy: callers cannot tell from the result that the values were not read
    // anew.
    if (state == kRunning) return true;
    std::array<std::int32_t, kRegisterCount> digits{};
    for (std::size_t i = 0; i < kRegisterCount; ++i) digits[i] = kRegisters[i].digits;
    return t_.monitor().target.registers('1', 0, 0, 0, values_, digits).ok();
}

bool TargetRegisters::get(std::int32_t number, std::uint32_t& value) {
    if (number < 0 || std::size_t(number) >= kRegisterCount) return raiseFailure(err::kRegisterRange);
    if (!refresh()) return false;
    value = values_[std::size_t(number)];
    return true;
}

bool TargetRegisters::pc(std::uint32_t& value) {
    if (!read()) return false;
    value = values_[kPcRegister];
    return true;
}

// May change value: a negative number that fits is cut to the register's width, so callers must
// send the value as it is after this call.
bool TargetRegisters::checkValue(std::int32_t number, std::uint32_t& value) {
    if (number < 0 || std::size_t(number) >= kRegisterCount) return raiseFailure(err::kRegisterRange);
    // These two take no negative values, unlike the other 24-bit registers.
    if (number == kPcRegister || number == kIntbRegister) return value <= kTopAddress || raiseFailure(err::kRegisterRange);
    const std::int32_t bits = kRegisters[std::size_t(number)].bits;
    const std::uint32_t max = (1u << bits) - 1;
    if (value <= max) return true;
    // A negative value in two's complement is taken when it fits the width.
    const std::int32_t signedValue = static_cast<std::int32_t>(value);
    // For 16 bits, 0xFFFFFFFF is -1 and becomes 0xFFFF, while 0xFFFF7FFF is -32769 and is refused.
    // An 8-bit register goes down to -128.
    if (signedValue < 0 && signedValue >= -(std::int32_t(1) << (bits - 1))) {
        value &= max;
        return true;
    }
    return raiseFailure(err::kRegisterRange);
}

TargetRegisters::PutResult TargetRegisters::put(std::int32_t number, std::uint32_t value) {
    const std::int32_t state = t_.run().poll();
    if (state == 0) return PutResult::Failed;
    if (state == kRunning) {
        // Reporting success here would let the caller believe the value is set.
        errorState().raise(err::kTargetRunning);
        return PutResult::Running;
    }
    if (!checkValue(number, value)) return PutResult::Failed;
    // The copy changes before the monitor answers, so after a failed command it holds the new
    // value until the next successful read.
    values_[std::size_t(number)] = value;
    const monitor::CommandResult reply =
        t_.monitor().target.registers('0', number, value, kRegisters[std::size_t(number)].digits, {}, {});
    return reply.ok() ? PutResult::Written : PutResult::Failed;
}

bool TargetRegisters::putPc(std::uint32_t address) {
    const std::int32_t state = t_.run().poll();
    if (state == 0) return false;
    if (state == kRunning) return raiseFailure(err::kTargetRunning);
    if (address > kTopAddress) return raiseFailure(err::kRegisterRange);
    values_[kPcRegister] = address;
    if (!t_.monitor().target.registers('0', kPcRegister, address, kRegisters[kPcRegister].digits, {}, {}).ok())
        return false;
    // Raised once the monitor has accepted the address. Writing the same register through put
    // raises no event.
    t_.raise(event::kPcWritten);
    return true;
}

std::int32_t TargetRegisters::windowRowNumber(std::size_t row) {
    const auto& r = kRegisterWindowRows[row];
    // Rows without a second bank are answered without touching the target. For the others bit 4 of
    // FLG decides, so FB is 14 with FLG 0x0010 and 6 with 0; a failed FLG read falls back to the
    // first number.
    if (r.bank1Number < 0) return r.number;
    std::uint32_t flg = 0;
    if (!get(kFlgRegister, flg)) return r.number;
    return (flg & kBankBit) ? r.bank1Number : r.number;
}

bool TargetRegisters::putMcu(const McuRecord& record) {
    // With this setting at 0 the call succeeds but neither sends nor stores the record.
    if (coreFrame().settings().read(keys::kUseEm9300) == 0) return true;
    const std::int32_t state = t_.run().poll();
    if (state == 0) return false;
    if (state == kRunning) return raiseFailure(err::kTargetRunning);
    // The first six words must be addresses up to kTopAddress. The unsigned cast makes a negative
    // word huge, so it is refused too.
    for (std::size_t i = 0; i < 6; ++i)
        if (std::uint32_t(record[i]) > kTopAddress) return raiseFailure(err::kAddressRange);
    // The same monitor call fills its argument when reading, so it gets a copy and the caller's
    // values are what is stored.
    McuRecord sent = record;
    if (!t_.monitor().target.mcuDescription(sent, '0').ok()) return false;
    lastSent_ = record;
    setMcu(record);
    return true;
}

bool TargetRegisters::getMcu(McuRecord& record) {
    // Succeeds and leaves record as the caller passed it.
    if (coreFrame().settings().read(keys::kUseEm9300) == 0) return true;
    if (mcuValid_) {
        record = mcu_;
        return true;
    }
    if (t_.run().poll() == kStoppedState) return t_.monitor().target.mcuDescription(record, '1').ok();
    return raiseFailure(err::kTargetRunning);
}

bool TargetRegisters::walk(std::uint32_t& address, std::uint32_t& frameBase, std::int32_t mode) {
    if (mode == kFirst) {
        std::uint32_t flg = 0;
        std::uint32_t pc = 0;
        std::uint32_t fb = 0;
        if (!get(kFlgRegister, flg) || !get(kPcRegister, pc)) return false;
        if (!get((flg & kBankBit) ? 14 : 6, fb)) return false;
        walkAddress_ = address = pc;
        walkFrameBase_ = frameBase = fb;
        walkDepth_ = 0;
        return true;
    }
    // A frame base of 0 marks the end. It is also the initial value, so stepping before any kFirst
    // call fails here.
    if (walkDepth_ >= kMaxWalk || walkFrameBase_ == 0) return raiseFailure(err::kCallStackEnd);
    std::int32_t offset = 0;
    // Without a scope or debug information for the address, the saved pair is taken to lie at the
    // frame base itself.
    if (CEXP_Set_Scope(walkAddress_) == 0 || !RefDebugInfo::GetOffsetFromPrevFBpos(&offset)) offset = 0;
    std::array<std::uint32_t, 2> saved{};
    if (!t_.memory().readValues(walkFrameBase_ + static_cast<std::uint32_t>(offset), Unit::Byte, true, 4, saved))
        return raiseFailure(err::kCallStackEnd);
    const std::uint32_t returnAddress = saved[1];
    // Callers' frames must lie higher. Otherwise the base becomes 0: this step still succeeds and
    // the next one ends the walk, so bad stack data cannot make it circle.
    const std::uint32_t newBase = saved[0] > walkFrameBase_ ? saved[0] : 0;
    std::uint32_t caller = returnAddress;
    // Looks back for a call that ends exactly at the return address, shortest first. With return
    // address 0x1004 and 0xCD at 0x1000, k = 4 matches if 2 and 3 did not, and the caller is
    // 0x1000. If nothing matches, the return address itself is reported.
    for (std::uint32_t k = 2; k <= 7; ++k) {
        if (returnAddress < k) break;
        std::array<std::uint8_t, 2> bytes{};
        if (!t_.memory().read(returnAddress - k, Unit::Byte, true, bytes)) continue;
        if (callLength(bytes[0], bytes[1]) == k) {
            caller = returnAddress - k;
            break;
        }
    }
    walkAddress_ = address = caller;
    walkFrameBase_ = frameBase = newBase;
    ++walkDepth_;
    return true;
}

}  // namespace qel::core::control
