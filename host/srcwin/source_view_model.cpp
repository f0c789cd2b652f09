/*
 * Keeps a source view's state and moves it between files, addresses and the program counter. A
 * move reads the file, hands its name and line count to the line table, sets the mode, places the
 * top line or top address, fills the mixed or disassembly buffer and last adjusts the scroll bar.
 * That order matters, because the fills start at the current top and the bar may still limit it.
 * Where a place can't be shown as source, the move falls back to mixed or disassembly mode. The
 * ports carry names, modes and errors out to the view.
 */
#include "host/srcwin/source_view_model.h"

#include <algorithm>
#include <cstring>

namespace qel::srcwin {

// The core table is held by reference and must outlive the model. Members are built in the order
// the class declares them.
SourceViewModel::SourceViewModel(const qel::host::CoreFunctions& core, SourceViewPorts ports,
                                 std::int32_t disasmCapacity)
    : core_(core),
      ports_(std::move(ports)),
      file_(core),
      disasm_(disasmCapacity >= 1 ? CDisAsm(disasmCapacity) : CDisAsm()),
      lineToAddr_(core) {
    // The defaults hold where the core gives no layout. Each bit is one column: disasm 6 is binary
    // 110, so address and code show. Its bit 0 is ignored, as disassembly mode has no line column.
    std::int32_t src = 1, disasm = 6, mix = 7;
    if (core_.ENV_Read_MainLayout) core_.ENV_Read_MainLayout(&src, &disasm, &mix);
    const auto bit = [](std::int32_t value, int n) { return (value >> n) & 1; };
    const auto set = [this](std::int32_t group, std::int32_t mode, std::int32_t on) {
        // Three modes to a group: code in mixed mode is 2 * 3 + 2, index 8. Slots not set below,
        // such as code in source mode, stay 0.
        layout[std::size_t(group * 3 + mode)] = on;
    };
    set(kGroupLine, kSourceMode, bit(src, 0));
    set(kGroupAddress, kSourceMode, bit(src, 1));
    set(kGroupLine, kDisasmMode, 0);
    set(kGroupAddress, kDisasmMode, bit(disasm, 1));
    set(kGroupCode, kDisasmMode, bit(disasm, 2));
    set(kGroupLabel, kDisasmMode, 1);
    set(kGroupLine, kMixMode, bit(mix, 0));
    set(kGroupAddress, kMixMode, bit(mix, 1));
    // Mixed mode's object code follows disassembly mode's: bit 2 of the
    // mixed value is written by the program window but never read.
    set(kGroupCode, kMixMode, bit(disasm, 2));
    set(kGroupLabel, kMixMode, 1);
    std::int32_t tab = 8;
    if (core_.ENV_Read_Tab) core_.ENV_Read_Tab(&tab);
    setTabWidth(tab);
}

void SourceViewModel::FlipLayout(std::int32_t group) {
    auto& flag = layout[std::size_t(group * 3 + mode_)];
    // Any value but 1 turns into 1, in keeping with LayoutShown, which takes only 1 as shown.
    flag = flag == 1 ? 0 : 1;
}

void SourceViewModel::setTabWidth(std::int32_t width) { file_.SetTabStop(std::clamp(width, 1, 32)); }

std::int32_t SourceViewModel::GetLineMax() const { return ports_.lineMax ? ports_.lineMax() : 0; }

void SourceViewModel::ResetFindPos() {
    selectionLine = 0;
    selectionColumn = -1;
    selectionLength = 0;
}

// A failed read keeps the last known program counter.
void SourceViewModel::readPc() {
    std::uint32_t pc = 0;
    if (core_.IN1_Get_PC && core_.IN1_Get_PC(&pc)) pc_ = pc;
}

std::uint32_t SourceViewModel::highestAddress() const {
    return core_.IN1_Get_mcu_info ? static_cast<std::uint32_t>(core_.IN1_Get_mcu_info(263))
                                  : 0xFFFFFFFFu;
}

// The title is sent before the mode changes and modeSet is called after it, so a modeSet handler
// already sees the new mode. Buffers and top position are left to the caller.
void SourceViewModel::SetDispMode(std::int32_t mode) {
    if (ports_.setFilename) ports_.setFilename(mode == kDisasmMode ? std::string() : file_.GetFilePath());
    mode_ = mode;
    if (ports_.modeSet) ports_.modeSet(mode);
}

std::int32_t SourceViewModel::switchMode(std::int32_t mode) {
    if (mxMode_) {
        // The flags set the operand widths, so lines decoded under the old ones are dropped before
        // the target's flags are read. If that fails, the error is shown and the old flags stay.
        disasm_.Clear();
        std::int32_t m = 0, x = 0;
        if (core_.IN1_Get_MX && core_.IN1_Get_MX(&m, &x)) {
            m_ = static_cast<std::uint32_t>(m);
            x_ = static_cast<std::uint32_t>(x);
        } else if (ports_.showError) {
            ports_.showError();
        }
    }
    SetDispMode(mode);
    return mode;
}

bool SourceViewModel::readFile(const std::string& name, std::string* failure) {
    // Reading into a separate object keeps the shown file whole when the read fails. The tab stop
    // is carried over because the move below replaces the entire object.
    CSrcFile read(core_);
    read.SetTabStop(file_.GetTabStop());
    if (!read.ReadFile(name)) {
        if (failure) *failure = read.ReadFailure();
        return false;
    }
    file_ = std::move(read);
    unreadable_.clear();
    return true;
}

bool SourceViewModel::ReadAgainIfChanged() {
    if (mode_ == kDisasmMode || file_.GetFilePath().empty()) return false;
    // An earlier failure forces another try even if the file has not changed since.
    if (!file_.ChangedOnDisk() && unreadable_.empty()) return false;
    const std::string name = file_.GetFilename();
    std::string failure;
    if (!readFile(name, &failure)) {
        const std::string& path = file_.GetFilePath();
        // A path without a slash is used whole, since npos + 1 wraps to 0.
        unreadable_ = path.substr(path.find_last_of('/') + 1) + " can't be read: " + failure;
        return true;
    }
    lineToAddr_.SetFile(name, file_.GetFileMaxLine());
    if (mode_ == kMixMode) RebuildMix();
    SetVScrollBar();
    return true;
}

// Only the outermost guard creates the set and only its destructor drops it, so a nested guard
// neither forgets the failures already said nor ends the outer one's span.
SourceViewModel::ReadFailuresSaidOnce::ReadFailuresSaidOnce(SourceViewModel& view)
    : view_(view), outermost_(!view.saidUnreadable_) {
    if (outermost_) view_.saidUnreadable_.emplace();
}

SourceViewModel::ReadFailuresSaidOnce::~ReadFailuresSaidOnce() {
    if (outermost_) view_.saidUnreadable_.reset();
}

void SourceViewModel::sayReadFailed(const std::string& name) {
    if (saidUnreadable_) {
        // The error names the file without its folders.
        const std::string shown = name.substr(name.find_last_of("/\\") + 1);
        // Insertion fails for a name already said: src/a.c and lib/a.c both count as a.c and give
        // one message.
        if (!saidUnreadable_->insert(shown).second) return;
    }
    if (ports_.showError) ports_.showError();
}

std::int32_t SourceViewModel::ChgViewSource(const char* given, std::int32_t top) {
    if (!given || !*given) return 0;
    // A copy: the name may be the shown file's own, which the read replaces.
    const std::string name = given;
    if (!readFile(name)) {
        sayReadFailed(name);
        return 0;
    }
    ResetFindPos();
    // Has to follow the read, as it takes the new file's line count.
    lineToAddr_.SetFile(name, file_.GetFileMaxLine());
    SetDispMode(kSourceMode);
    topLine_ = top;
    SetVScrollBar();
    return 1;
}

std::int32_t SourceViewModel::ChgViewMix(const char* given, std::int32_t top) {
    if (!given || !*given) return 1;
    const std::string name = given;
    if (!readFile(name)) {
        sayReadFailed(name);
        return 0;
    }
    ResetFindPos();
    lineToAddr_.SetFile(name, file_.GetFileMaxLine());
    SetDispMode(kMixMode);
    topLine_ = top;
    // The rebuild starts at topLine_, so it must come after the top line is set.
    RebuildMix();
    SetVScrollBar();
    return 1;
}

std::int32_t SourceViewModel::ChgViewAddr(std::uint32_t address) {
    if (address > highestAddress()) return 1;
    // Each failure moves to a later mode, so this ends in disassembly mode
    // at the latest.
    for (;;) {
        if (mode_ == kSourceMode) {
            std::uint16_t line = 0;
            const char* file = nullptr;
            if (core_.LOAD_AddrToLine && core_.LOAD_AddrToLine(address, &line, &file) == 1 && file) {
                const std::string name = file;
                if (ChgViewSource(name.c_str(), line - 1 > 1 ? line - 1 : 1)) break;
                switchMode(kDisasmMode);
            } else {
                switchMode(kMixMode);
            }
            continue;
        }
        if (mode_ == kDisasmMode) {
            topAddress_ = address;
            // One line less than fit in the view, since that count includes the column header.
            CreateDisAsm(GetLineMax() - 1);
            break;
        }
        std::uint16_t line = 0;
        const char* file = nullptr;
        if (lineToAddr_.SearchAddrToLine(address, &line, &file, -1) && file) {
            const std::string name = file;
            if (readFile(name)) {
                ResetFindPos();
                lineToAddr_.SetFile(name, file_.GetFileMaxLine());
                // The mode is already mixed here, so SetDispMode is not called and the title has
                // to be sent directly.
                if (ports_.setFilename) ports_.setFilename(file_.GetFilePath());
                topLine_ = line;
                RebuildMix();
                break;
            }
        }
        switchMode(kDisasmMode);
    }
    SetVScrollBar();
    return 1;
}

// Moves as little as it can: a program counter already on screen keeps the top where it is. The
// pc_ used for colouring is not changed here; setPc and readPc do that.
void SourceViewModel::ChgViewPC(std::uint32_t pc) {
    const std::int32_t lineMax = GetLineMax();
    if (mode_ == kSourceMode) {
        std::uint16_t line = 0;
        const char* found = nullptr;
        if (!core_.LOAD_AddrToLine || core_.LOAD_AddrToLine(pc, &line, &found) != 1 || !found) {
            SetDispMode(kMixMode);
            // Emptied so that lines of an earlier place can't pass the lookup below; the move then
            // goes through ChgViewAddr.
            mix_.Clear();
        } else {
            const std::string file = found;
            // The file shown is the one when its own line maps back to it.
            bool shown = false;
            lineToAddr_.LoadBlock(file_.GetFilename().c_str(), line);
            std::uint32_t address = 0;
            if (lineToAddr_.GetAddr(line, &address) == 1) {
                std::uint16_t backLine = 0;
                const char* backFile = nullptr;
                shown = core_.LOAD_AddrToLine(address, &backLine, &backFile) == 1 && backFile &&
                        file == backFile;
            }
            if (shown) {
                if (line < topLine_ || line > topLine_ + lineMax - 2) topLine_ = std::max(line - 1, 1);
                SetVScrollBar();
                return;
            }
            std::int32_t top = std::max(line - 1, 1);
            // Another file keeps the old top too when the target lies inside the same window: with
            // top 100 and 30 lines, new tops 101 to 127 leave it at 100.
            if (topLine_ < top && top < topLine_ + lineMax - 2) top = topLine_;
            if (ChgViewSource(file.c_str(), top)) return;
            SetDispMode(kDisasmMode);
        }
    }
    if (mode_ == kMixMode) {
        std::int32_t position = 0;
        if (mix_.AddrToBuffPos(pc, &position) && position < lineMax - 1) {
            if (ports_.setFilename) ports_.setFilename(mix_.GetFileName());
            RebuildMix();
            return;
        }
    } else if (mode_ == kDisasmMode) {
        std::int32_t topPosition = 0, pcPosition = 0;
        // Both positions are buffer indexes: with the top at 50 and 30 lines fitting, the program
        // counter may lie at 50 to 78. The buffer is then filled again from the same top.
        if (disasm_.AddrToBuffPos(topAddress_, &topPosition) &&
            disasm_.AddrToBuffPos(pc, &pcPosition) && pcPosition - topPosition >= 0 &&
            pcPosition - topPosition <= lineMax - 2) {
            disasm_.Clear();
            ChgViewAddr(topAddress_);
            return;
        }
    }
    // Setting the current mode again changes no mode; it drops the old lines and reads the flags
    // before the move.
    if (mxMode_) switchMode(mode_);
    ChgViewAddr(pc);
}

void SourceViewModel::RebuildMix() { CreateMix(topLine_, GetLineMax() - 1, 0); }

namespace {

// The 16-bit scroll bar's position as a top line.
std::int32_t scaledTop(std::int32_t position, std::int32_t span) {
    if (span > 0x8000) return static_cast<std::uint16_t>(position * ((span >> 15) + 1));
    return static_cast<std::uint16_t>(position);
}

}  // namespace

void SourceViewModel::VScroll(std::int32_t code, std::int32_t position) {
    if (code < 0 || code > 7) return;
    if (mode_ != kSourceMode && ports_.mayRead && !ports_.mayRead()) return;
    // One row less than a page of text, so paging keeps a row in sight: 30 lines with the header
    // show 29 rows and move by 28.
    const std::int32_t k = GetLineMax() - 2;
    const std::int32_t lines = file_.GetFileMaxLine();
    std::int32_t& top = topLine_;
    if (mode_ == kSourceMode) {
        switch (code) {
        case 0: if (top > 1) --top; break;
        // Source mode may run past the end here, as SetVScrollBar limits the top line afterwards.
        case 1: ++top; break;
        case 2: top = top > k ? top - k : 1; break;
        case 3: top += k; break;
        case 4: case 5: top = scaledTop(position, lines - k); break;
        case 6: top = 1; break;
        case 7: top = lines - k; break;
        }
    } else if (mode_ == kMixMode) {
        switch (code) {
        case 0: case 2: if (top > 1) --top; break;
        case 1: case 3: if (top < lines) ++top; break;
        case 4: case 5: top = scaledTop(position, lines - k); break;
        case 6: top = 1; break;
        case 7: top = lines; break;
        }
        RebuildMix();
    } else {
        std::int32_t p = 0;
        if (!disasm_.AddrToBuffPos(topAddress_, &p)) p = 0;
        switch (code) {
        case 0: --p; break;
        case 1: ++p; break;
        case 2: p -= k; break;
        case 3: p += k; break;
        case 4: case 5: p = position; break;
        case 6: p = 0; break;
        case 7: p = disasm_.GetCount() - 1 - k; break;
        }
        const std::int32_t count = disasm_.GetCount();
        // The page would run past the buffered lines, so more are read from the last one on. With
        // 200 lines, p 180 and 30 fitting, that asks for 180 - 199 + 30, or 11 lines.
        if (count > 0 && p + k > count - 1) {
            disasm_.BuffPosToAddr(count - 1, &topAddress_);
            CreateDisAsm(p - (count - 1) + GetLineMax());
            // The buffer may have changed, so the position is counted back from its new end.
            // topAddress_ only served as the fill's start and is set properly below.
            p = disasm_.GetCount() - 1 - k;
        }
        p = std::max(p, 0);
        std::uint32_t address = 0;
        if (disasm_.BuffPosToAddr(p, &address)) topAddress_ = address;
    }
    SetVScrollBar();
}

ScrollBarState SourceViewModel::SetVScrollBar() {
    const std::int32_t m = GetLineMax();
    const std::int32_t lines = file_.GetFileMaxLine();
    ScrollBarState bar;
    auto scale = [&](std::int32_t range) {
        if (range > 0x8000) {
            // A range above 32768 is divided to suit a 16-bit bar: 100000 gives factor 4 and
            // maximum 25001.
            const std::int32_t f = (range >> 15) + 1;
            bar.max = range / f + 1;
            bar.position = topLine_ / f;
        } else {
            bar.max = range;
            bar.position = topLine_;
        }
    };
    if (mode_ == kSourceMode) {
        bar.min = 1;
        if (m - 1 < lines) {
            topLine_ = std::min(topLine_, lines - m + 2);
            scale(lines + 2 - m);
        } else {
            topLine_ = 1;
            bar.max = 1;
            bar.position = 1;
        }
    } else if (mode_ == kMixMode) {
        bar.min = 1;
        topLine_ = std::min(topLine_, lines);
        if (lines > 32768) scale(lines);
        else {
            bar.max = lines;
            bar.position = topLine_;
        }
    } else {
        std::int32_t p = 0;
        if (disasm_.AddrToBuffPos(topAddress_, &p)) {
            // Agrees with VScroll's bottom position: 200 lines with 30 fitting give 171 in both.
            // If the top address is not buffered, the bar stays all zero.
            bar.max = std::max(disasm_.GetCount() + 1 - m, 1);
            bar.position = p;
        }
    }
    return bar;
}

}  // namespace qel::srcwin
