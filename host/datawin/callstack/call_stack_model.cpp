/*
 * Walks the stopped program's frames through the core's function table and turns each one into a
 * text line with a jump address. FillCallStack rebuilds the lines, OnUpdate decides from an event
 * code when to do so and where the counter goes, and OnDblClkItem moves the chosen frame and tells
 * the evaluator, the other windows and the command language. The counter is also the index of the
 * selected line, 0 being the innermost frame. Core functions and ports may be absent, so they are
 * tested before use.
 */
#include "host/datawin/callstack/call_stack_model.h"

#include "core/symbols/native_path.h"
#include "host/frame/app/mcu_queries.h"

#include <cstdio>

namespace qel::host {

namespace {
// The core's walk has to be restarted: its first call passes kInnermost, and the following ones
// pass kCaller to move one level outwards.
constexpr std::int32_t kInnermost = 258;
constexpr std::int32_t kCaller = 259;
// The core stops its walk after 20 levels; a core that does not is cut off.
constexpr int kMostFrames = 64;
}  // namespace

// The core table is kept by reference and must outlive the model. The counter is read through
// ports_, because the parameter has already been moved from.
CallStackModel::CallStackModel(const CoreFunctions& core, DialogErrors errors, CallStackPorts ports)
    : core_(core), errors_(std::move(errors)), ports_(std::move(ports)) {
    counter_ = ports_.getCounter ? ports_.getCounter() : 0;
}

// The "Now running!" line is a notice and not a frame, so it is never selected even though counter
// 0 would match it.
std::optional<int> CallStackModel::selectedLine() const {
    if (counter_ < 0 || counter_ >= static_cast<int>(lines_.size())) return std::nullopt;
    if (lines_.size() == 1 && lines_[0].text == kNowRunning) return std::nullopt;
    return counter_;
}

// Takes the nearest line first and, inside a known function, replaces it with an exact match if
// there is one. The jump address moves to the line's start when the match is exact or no function
// is known: 0x1004 on a line starting at 0x1000 jumps to 0x1000. In a function with a merely near
// line it stays the frame's address. If no line is found, the function name stays empty too.
CallStackModel::Position CallStackModel::positionOf(std::uint32_t address) const {
    Position position;
    position.jumpAddress = address;
    CCppDB* database = core_.GetCppDB ? core_.GetCppDB() : nullptr;
    const CVFunction* function = database ? database->Addr2Func(address) : nullptr;
    std::uint16_t line = 0;
    const char* file = nullptr;
    if (!core_.LOAD_NearAddrToLine || core_.LOAD_NearAddrToLine(address, &line, &file) != 1) return position;
    position.line = line;
    position.file = file ? file : "";
    bool exact = false;
    if (function) {
        if (core_.Mangle_demangle)
            if (const char* name = core_.Mangle_demangle(function)) position.function = name;
        std::uint16_t exactLine = 0;
        const char* exactFile = nullptr;
        if (core_.LOAD_AddrToLine && core_.LOAD_AddrToLine(address, &exactLine, &exactFile) == 1) {
            position.line = exactLine;
            position.file = exactFile ? exactFile : "";
            exact = true;
        }
    }
    if (!function || exact) {
        std::uint32_t start = 0;
        if (core_.LOAD_LineToAddr && core_.LOAD_LineToAddr(position.file.c_str(), *position.line, &start) == 1)
            position.jumpAddress = start;
    }
    return position;
}

// Walks again from the innermost frame, because a caller is reached step by step: depth 2 takes
// three calls, with 258, 259 and 259. A failing step gives no frame.
std::optional<CallStackModel::Frame> CallStackModel::frameAt(int depth) const {
    if (!core_.IN1_WhereAddr || depth < 0) return std::nullopt;
    Frame frame;
    for (int step = 0; step <= depth; ++step)
        if (core_.IN1_WhereAddr(&frame.address, &frame.base, step == 0 ? kInnermost : kCaller) != 1)
            return std::nullopt;
    return frame;
}

void CallStackModel::changed() const {
    if (ports_.changed) ports_.changed();
}

// A running program yields just the notice, and a core without a walk function yields an empty
// list. Both still report the change so that the list box is refreshed.
void CallStackModel::FillCallStack(bool running) {
    lines_.clear();
    if (running || !core_.IN1_WhereAddr) {
        if (running) lines_.push_back({kNowRunning, 0});
        changed();
        return;
    }
    // The address is padded to the target's digit count, or to 6 if the core can't tell: 0x1A2B
    // becomes " :: 001A2B". A full line reads "main [12] path :: 001A2B"; without line information
    // just the address part remains.
    const int digits = core_.IN1_Get_mcu_info ? core_.IN1_Get_mcu_info(kMcuAddressDigits) : 6;
    Frame frame;
    for (int number = 0; number < kMostFrames; ++number) {
        if (core_.IN1_WhereAddr(&frame.address, &frame.base, number == 0 ? kInnermost : kCaller) != 1) break;
        const Position position = positionOf(frame.address);
        std::string text;
        if (position.line && !position.function.empty())
            text = position.function + " [" + std::to_string(*position.line) + "] " + core::toNativePath(position.file);
        else if (position.line)
            text = "[" + std::to_string(*position.line) + "] " + core::toNativePath(position.file);
        char address[32];
        std::snprintf(address, sizeof address, " :: %0*X", digits, frame.address);
        lines_.push_back({text + address, position.jumpAddress});
    }
    changed();
}

// A higher line is an outer frame, so going from 1 to 3 counts as up and sends 1019. Clicking the
// chosen line again, the notice or a line out of range does nothing.
void CallStackModel::OnDblClkItem(int line) {
    if (line < 0 || line >= static_cast<int>(lines_.size()) || line == counter_) return;
    if (lines_.size() == 1 && lines_[0].text == kNowRunning) return;
    const bool up = line > counter_;
    const auto frame = frameAt(line);
    if (!frame) {
        // Returns before anything is changed, so the old choice stays in force if the frame can't
        // be reached.
        errors_.current();
        return;
    }
    const Position position = positionOf(frame->address);
    const auto set = up ? core_.EVT_SetUp : core_.EVT_SetDown;
    if (set) {
        if (position.line)
            set(*position.line, position.file.c_str(), 0);
        else
            set(0, nullptr, frame->address);
    }
    if (core_.CEXP_Set_UpDown_Addr) core_.CEXP_Set_UpDown_Addr(frame->address, frame->base);
    // The counter is set before changed(), since refilling the list reads the selection from it.
    counter_ = line;
    changed();
    if (ports_.broadcast) ports_.broadcast(up ? kFrameUpEvent : kFrameDownEvent);
    if (ports_.setCounter) ports_.setCounter(counter_);
}

void CallStackModel::OnUpdate(std::int32_t code) {
    switch (code) {
    case 1001: FillCallStack(true); break;
    case 1002:
    case 1003:
    case 1004:
    case 1005:
    case 1006:
    case 1010:
        // These codes start again at the innermost frame, as the earlier choice belongs to an
        // older stack.
        counter_ = 0;
        FillCallStack(false);
        break;
    case kFrameUpEvent:
        // Neither step checks the range. If the counter leaves the list, selectedLine() returns
        // nothing and no line is selected.
        ++counter_;
        FillCallStack(false);
        break;
    case kFrameDownEvent:
        --counter_;
        FillCallStack(false);
        break;
    default: break;
    }
}

}  // namespace qel::host
