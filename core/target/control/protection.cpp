/*
 * Sets, places and enumerates protected areas on a high-function target, each through one monitor
 * command once applies() has let the call through. Placing the window sends its base first and
 * then protects the whole span through set(). The enumeration keeps its position in nextStart_, so
 * a walk is one kProtectFirst call followed by kProtectNext calls until the status is kAreaLast or
 * kAreaNone.
 */
#include "core/target/control/protection.h"

#include "core/api/in1.h"
#include "core/target/control/target_control.h"
#include "core/target/control/target_errors.h"
#include "core/target/error_state.h"

namespace qel::core::control {
namespace {

constexpr std::uint32_t kWindowSpan = 0x3FFFF;
constexpr std::uint32_t kBaseUnit = 0x10000;

std::uint32_t topAddress() { return static_cast<std::uint32_t>(IN1_Get_mcu_info(263)); }

}  // namespace

// True with done set means the caller answers 1 and sends nothing. False means the target runs or
// could not be asked, and the caller answers 0.
bool Protection::applies(bool& done) {
    done = false;
    if (!t_.highFunction()) {
        done = true;
        return true;
    }
    return t_.run().checkRunning();
}

int Protection::set(std::uint32_t start, std::uint32_t end, char attribute) {
    bool done = false;
    if (!applies(done)) return 0;
    if (done) return 1;
    if (start > topAddress() || end > topAddress()) {
        errorState().raise(err::kBadAddress);
        return 0;
    }
    if (attribute != '0' && attribute != '3' && attribute != '7') {
        errorState().raise(err::kBadCharacter, "IN2_Set_protect");
        return 0;
    }
    if (!t_.monitor().target.protect(attribute, '0', start, end).ok()) return 0;
    t_.raise(event::kProtectionChanged);
    return 1;
}

int Protection::setBase(std::uint32_t address) {
    bool done = false;
    if (!applies(done)) return 0;
    if (done) return 1;
    const std::uint32_t top = topAddress();
    std::uint32_t base = address;
    // Lowers the base until the window fits below the top; the next line rounds it down to 64 KB.
    // With a top of 0xFFFFF, 0xF1234 becomes 0xC0000 and 0x81234 becomes 0x80000. A top below the
    // span skips this, as the subtraction would wrap.
    if (top >= kWindowSpan && base > top - kWindowSpan) base = top - kWindowSpan;
    base &= ~(kBaseUnit - 1);
    std::int32_t units = static_cast<std::int32_t>(base / kBaseUnit);
    if (!t_.monitor().target.protectBase(units, '0').ok()) return 0;
    return set(base, base + kWindowSpan, '7');
}

int Protection::get(std::uint32_t* end, char* attribute, std::int32_t* status, std::int32_t mode) {
    bool done = false;
    if (!applies(done)) return 0;
    if (done) return 1;
    if (mode == kProtectFirst) {
        nextStart_ = 0;
    } else if (mode != kProtectNext) {
        errorState().raise(err::kBadCharacter, "IN2_Get_protect");
        return 0;
    }
    const std::uint32_t top = topAddress();
    if (nextStart_ > top) {
        if (status) *status = kAreaNone;
        return 1;
    }
    const auto start = static_cast<std::uint32_t>(nextStart_);
    std::uint32_t areaEnd = 0;
    char areaAttribute = '0';
    if (!t_.monitor().target.protectGet(start, areaEnd, areaAttribute).ok()) return 0;
    // An end that does not move the enumeration on would repeat this area
    // for ever.
    if (areaEnd < start || areaEnd > top) {
        errorState().raise(err::kUndefinedData);
        return 0;
    }
    // Widened before the addition: an end of 0xFFFFFFFF gives 0x100000000, which the next call
    // finds above the top, where 32 bits would wrap to 0 and restart the walk.
    nextStart_ = std::uint64_t(areaEnd) + 1;
    if (end) *end = areaEnd;
    if (attribute) *attribute = areaAttribute;
    if (status) *status = areaEnd == top ? kAreaLast : kAreaMore;
    return 1;
}

int Protection::getBase(std::uint32_t* base) {
    bool done = false;
    if (!applies(done)) return 0;
    if (done) return 1;
    std::int32_t units = 0;
    if (!t_.monitor().target.protectBase(units, '1').ok()) return 0;
    if (base) *base = static_cast<std::uint32_t>(units) * kBaseUnit;
    return 1;
}

}  // namespace qel::core::control
