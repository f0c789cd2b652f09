// What a source view shows and where, without the toolkit: the source file,
// the line-to-address table and the mixed and disassembly lines, the display
// mode, the top line and top address, and the moves to a file, an address or
// the program counter with their fall-back from source to mixed to
// disassembly mode. The view draws from it and forwards its commands.
#pragma once

#include "host/frame/app/core_functions.h"
#include "host/srcwin/dis_asm.h"
#include "host/srcwin/line_to_addr_buff.h"
#include "host/srcwin/mix_mode.h"
#include "host/srcwin/source_colors.h"
#include "host/srcwin/src_file.h"
#include "platform/portable_types.h"

#include <array>
#include <cctype>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>

namespace qel::srcwin {

// A character of the symbol or member path a word search takes.
inline bool wordCharacter(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '.'; }

enum DisplayMode : std::int32_t { kSourceMode = 0, kDisasmMode = 1, kMixMode = 2 };
// The optional column groups; a layout flag is indexed group * 3 + mode.
enum LayoutGroup : std::int32_t { kGroupLine = 0, kGroupAddress = 1, kGroupCode = 2, kGroupLabel = 3 };

// The disassembler's M and X flags, 0 or 1 each.
struct MxFlags {
    std::int32_t m = 0;
    std::int32_t x = 0;
};
// What an M/X dialog gave: an address (or a line) and the flags.
struct MxAnswer {
    bool isAddress = true;
    std::uint32_t value = 0;
    MxFlags flags;
};
// What the M/X source dialog gave: the file, the function's line and
// address (line 0: no function) and the flags.
struct MxSourceAnswer {
    std::string file;
    std::int32_t functionLine = 0;
    std::uint32_t functionAddress = 0;
    MxFlags flags;
};

// What the model asks of its view and frame.
struct SourceViewPorts {
    // The frame's file name (its title): a full path, empty in disassembly mode.
    std::function<void(const std::string&)> setFilename;
    // The display mode was set: by a command, or by a move that fell back
    // to a later mode because the place has no source line or file.
    std::function<void(std::int32_t)> modeSet;
    // Shows the core's current error.
    std::function<void()> showError;
    // Text lines that fit in the view, the column header included.
    std::function<std::int32_t()> lineMax;
    // The target runs (run state 260).
    std::function<bool()> running;
    // The target may be read now: no target work is under way. A scroll
    // of mixed or disassembled lines, which reads, is skipped otherwise.
    std::function<bool()> mayRead;
    // Shows an error of the error table by number; beeps.
    std::function<void(std::uint32_t)> showErrorId;
    std::function<void()> beep;
    // The M/X flag questions; nothing when cancelled. An address with the
    // flags; an address or a line (mode 1 opens on the address, else on
    // the line); a file or function of it, the flags offered for change
    // only when enabled.
    std::function<std::optional<MxAnswer>(std::uint32_t address, MxFlags flags)> askMxAddress;
    std::function<std::optional<MxAnswer>(std::int32_t mode, std::uint32_t address, std::int32_t line, MxFlags flags)>
        askMxPlace;
    std::function<std::optional<MxSourceAnswer>(const std::string& file, MxFlags flags, bool flagsEnabled)>
        askMxSource;
    // Which of the functions of one name is meant: its start address, or
    // nothing when none was chosen.
    std::function<std::optional<std::uint32_t>(const std::string& name)> chooseFunction;
};

// A vertical scroll bar: range min..max and position.
struct ScrollBarState {
    std::int32_t min = 0;
    std::int32_t max = 0;
    std::int32_t position = 0;
};

class QEL_EXPORT SourceViewModel {
public:
    // Capacity below 1: the disassembly buffer's capacity from the settings.
    SourceViewModel(const qel::host::CoreFunctions& core, SourceViewPorts ports,
                    std::int32_t disasmCapacity = 0);

    // While one is held, a source file that cannot be read is said so once:
    // one reaction (a load's start-up symbol tried as a C name, as a label
    // and as an address) may try the same gone file more than once, and
    // the person answers one box for it.
    class QEL_EXPORT ReadFailuresSaidOnce {
    public:
        explicit ReadFailuresSaidOnce(SourceViewModel& view);
        ~ReadFailuresSaidOnce();
        ReadFailuresSaidOnce(const ReadFailuresSaidOnce&) = delete;
        ReadFailuresSaidOnce& operator=(const ReadFailuresSaidOnce&) = delete;

    private:
        SourceViewModel& view_;
        bool outermost_;
    };

    // Moves; each returns 1 when the view shows the place.
    std::int32_t ChgViewSource(const char* name, std::int32_t top);
    std::int32_t ChgViewMix(const char* name, std::int32_t top);
    std::int32_t ChgViewAddr(std::uint32_t address);
    void ChgViewPC(std::uint32_t pc);
    void SetDispMode(std::int32_t mode);
    // Vertical scrolling by the codes 0 line up .. 7 bottom; mixed and
    // disassembled lines stay where they are while they may not be read.
    void VScroll(std::int32_t code, std::int32_t position);
    // Adjusts the top line to what the scroll bar can show and returns it.
    ScrollBarState SetVScrollBar();

    // Buffer fills.
    void CreateDisAsm(std::int32_t lines);
    void CreateMix(std::int32_t first, std::int32_t lines, std::int32_t countingMode);
    std::int32_t CreateLine(std::uint32_t address, const char* file, std::int32_t line);
    std::int32_t IsLabelLine(std::int32_t line, std::uint32_t address, const char* file);
    // Rebuilds the mixed lines from the top line for the current height.
    void RebuildMix();
    // Outside disassembly mode, the file shown read again when it changed
    // on disk since it was read, or could not be read last time; mixed mode
    // rebuilds. True when it was read or tried: the view draws again. A
    // file that cannot be read leaves the lines as they were read before,
    // and why in Unreadable().
    bool ReadAgainIfChanged();
    // "<file> can't be read: <why>" while the file shown could not be read
    // again; empty otherwise.
    const std::string& Unreadable() const { return unreadable_; }
    // The file shown was read again or dropped by other means.
    void ForgetUnreadable() { unreadable_.clear(); }

    std::int32_t GetLineMax() const;
    void ResetFindPos();
    // The target runs; the core's current error shown.
    bool running() const { return ports_.running && ports_.running(); }
    void showError() const {
        if (ports_.showError) ports_.showError();
    }

    CSrcFile& file() { return file_; }
    const CSrcFile& file() const { return file_; }
    CLineToAddrBuff& lineToAddr() { return lineToAddr_; }
    CDisAsm& disasm() { return disasm_; }
    const CDisAsm& disasm() const { return disasm_; }
    CMixMode& mix() { return mix_; }
    const CMixMode& mix() const { return mix_; }

    std::int32_t displayMode() const { return mode_; }
    std::int32_t topLine() const { return topLine_; }
    void setTopLine(std::int32_t line) { topLine_ = line; }
    std::uint32_t topAddress() const { return topAddress_; }
    void setTopAddress(std::uint32_t address) { topAddress_ = address; }
    std::uint32_t pc() const { return pc_; }
    void setPc(std::uint32_t pc) { pc_ = pc; }
    // Reads the program counter from the target.
    void readPc();
    bool mxMode() const { return mxMode_; }
    void setMxMode(bool on) { mxMode_ = on; }
    std::uint32_t mFlag() const { return m_; }
    std::uint32_t xFlag() const { return x_; }
    void setMxFlags(std::uint32_t m, std::uint32_t x) {
        m_ = m;
        x_ = x;
    }
    // The target's flags in M/X flag mode (1 read, 0 not); otherwise 1
    // with the flags untouched.
    std::int32_t GetNowMX(std::int32_t* m, std::int32_t* x) const;
    // View Address and View Source in M/X flag mode: the flags are asked
    // with the place and become the view's.
    void MxViewAddress();
    void MxViewSource();

    // Marks and colours of a line; nothing is asked while a program loads.
    std::string BreakMark(std::uint32_t address) const;
    std::string PassText(std::uint32_t address) const;
    // 1 executed, 0 not, -1 unknown; answers are kept until the next stop.
    std::int32_t SearchCvData(std::uint32_t address);
    void ClearCoverageCache() { coverage_.clear(); }
    ColorPair SrcColor(std::int32_t line);
    ColorPair MixColor(std::uint32_t line, std::uint32_t address);
    ColorPair DisAsmColor(std::uint32_t address);
    ColorPair CvColor(std::uint32_t address);
    std::int32_t IsPCLine(std::int32_t line) const;
    // The address of a text row (1 = first) that holds code: 1, or 0.
    std::int32_t SelectedRowAddress(std::int32_t row, std::uint32_t* address);
    // Whether breaks may be changed now, and the break column's toggle.
    bool BreaksChangeable() const;
    void ToggleBreak(std::uint32_t address);
    // The Break command's toggle: outside the software-break area it goes
    // on to the other kinds unless the target has combination breaks, and
    // the software break is toggled only when it could be looked up.
    void ToggleBreakCommand(std::uint32_t address);
    // Whether software breaks can be set at the address.
    bool InBreakArea(std::uint32_t address) const;
    const SourceViewColors& colors() const { return *colors_; }
    void setColors(const SourceViewColors* colors) { colors_ = colors ? colors : &SourceViewColors::shared(); }

    // Column layout, tab width and column widths; the start layout comes
    // from [Program] LayoutSrc/LayoutDisasm/LayoutMix, the tab from [INIT] TAB.
    std::array<std::int32_t, 12> layout{};
    bool LayoutShown(std::int32_t group) const { return layout[std::size_t(group * 3 + mode_)] == 1; }
    void FlipLayout(std::int32_t group);
    std::int32_t tabWidth() const { return file_.GetTabStop(); }
    // Limited to 1..32 and given to the source file.
    void setTabWidth(std::int32_t width);
    std::int32_t codeWidth = 10;
    std::int32_t labelWidth = 12;
    std::array<std::int32_t, 3> reservedViews{};

    // The mode commands: each does nothing in its own mode. Source Mode
    // needs a source line for the top address (error 400 without one),
    // Mix Mode one quietly, Disasm Mode a line with code from the top line.
    void OnSourceMode();
    void OnMixMode();
    void OnDisasmMode();
    // Source and Mix Mode may be chosen: not while loading, with source
    // information, and from disassembly mode only in a loaded object.
    bool SourceModesEnabled() const;
    // The nearest source line of a function, upward first from its start;
    // with several functions of the name the one chosen. 0 when the
    // debugging information does not know the name or none was chosen.
    std::int32_t FuncToLine(const std::string& name, const char** file, std::uint16_t* line);
    // The line the development environment is asked to open the file shown
    // at: the selection line in source mode, else the source line of the
    // selected address when it lies in that file; within the file's lines,
    // at least 1.
    std::int32_t IdeLine();
    // View Source with a file chosen, with the function's line and address
    // when one was chosen (line 0: none).
    void ViewSourceChosen(const std::string& file, std::int32_t functionLine, std::uint32_t functionAddress);

    // Selection of text in source mode: a press at a line and column
    // starts one, moves extend it (the length may be negative), the
    // release turns it around; a word around the column on a double click.
    void BeginSelection(std::int32_t line, std::int32_t column);
    void ExtendSelection(std::int32_t column);
    void EndSelection();
    void SelectWord();
    bool selecting = false;
    // The selected text; false when there is none.
    bool GetFindString(std::string& text) const;
    // The next match in the file after (down) or before the selection,
    // which then becomes the match; the top line follows when it is off
    // the screen. 1 found, 0 not (the selection unchanged).
    std::int32_t DoFindString(const std::string& pattern, std::int32_t flags, bool down);

    // A window's "View" record: 18 numbers separated by commas.
    std::string ViewRecord() const;
    // The column flags take what parses; the rest only when all 18 parse.
    // Mode and tab width are then limited to what the view can show.
    void ApplyViewRecord(const std::string& record);

    bool passColumn = false;
    bool coverageDisplay = false;
    bool selectedAddressValid = false;
    std::uint32_t selectedAddress = 0;

    // The find selection of source mode: none is line 0, column -1, length 0.
    std::int32_t selectionLine = 0;
    std::int32_t selectionColumn = -1;
    std::int32_t selectionLength = 0;

private:
    std::int32_t service(std::int32_t number) const;
    // An address-interrupt break toggled at the address: true when that
    // decided the toggle.
    bool ToggleAddressInterruptBreak(std::uint32_t address);
    std::int32_t switchMode(std::int32_t mode);
    bool disasmStep(std::uint32_t& address, std::string& code, std::string& mnemonic);
    std::uint32_t highestAddress() const;
    bool loading() const;
    // Reads the named file in place of the one shown; a failed read leaves
    // the file shown as it was and says why in `failure`.
    bool readFile(const std::string& name, std::string* failure = nullptr);
    // Shows the current error of a failed read of the named file, unless
    // it was shown already under a ReadFailuresSaidOnce.
    void sayReadFailed(const std::string& name);

    const qel::host::CoreFunctions& core_;
    SourceViewPorts ports_;
    CSrcFile file_;
    CMixMode mix_;
    CDisAsm disasm_;
    CLineToAddrBuff lineToAddr_;
    std::int32_t mode_ = kDisasmMode;
    std::int32_t topLine_ = 1;
    std::uint32_t topAddress_ = 0;
    std::uint32_t pc_ = 0;
    bool mxMode_ = false;
    std::uint32_t m_ = 0;
    std::uint32_t x_ = 0;
    std::map<std::uint32_t, std::int32_t> coverage_;
    std::string unreadable_;
    // The files (by the name the error shows) whose read failure was said
    // under the ReadFailuresSaidOnce held; none when none is.
    std::optional<std::set<std::string>> saidUnreadable_;
    const SourceViewColors* colors_ = &SourceViewColors::shared();
};

}  // namespace qel::srcwin
