// The mode commands of a source view, View Source once a file is chosen,
// and the selection of text in source mode.
#include "host/srcwin/source_view_model.h"
#include "host/srcwin/str_find.h"
#include "host/frame/views/text_cells.h"

#include <algorithm>
#include <cctype>

namespace qel::srcwin {

namespace {

constexpr std::uint32_t kCannotChangeMode = 400;
// Last line number tried, inclusive, when ViewSourceChosen looks for the first line of a file that
// has an address.
constexpr std::int32_t kLastSearchedLine = 64999;

}  // namespace

// From disassembly the line is looked up from the address at the top, and its file must load
// before the title, mode and scroll bar change. From mixed mode no lookup is needed: the view
// already holds the file and its top line.
void SourceViewModel::OnSourceMode() {
    if (mode_ == kSourceMode) return;
    if (mode_ == kDisasmMode) {
        std::uint16_t line = 0;
        const char* file = nullptr;
        if (!lineToAddr_.SearchAddrToLine(topAddress_, &line, &file, -1) || !file) {
            if (ports_.showErrorId) ports_.showErrorId(kCannotChangeMode);
            return;
        }
        // Copied so the name no longer depends on the pointer the lookup handed out while another
        // file is being taken into the view.
        const std::string name = file;
        // ChgViewSource shows its own error; the command beeps besides.
        if (!ChgViewSource(name.c_str(), std::max<std::int32_t>(line, 1))) {
            if (ports_.beep) ports_.beep();
            return;
        }
    }
    if (ports_.setFilename) ports_.setFilename(file_.GetFilePath());
    SetDispMode(kSourceMode);
    SetVScrollBar();
}

// From disassembly the file is found through the top address and read anew; from source mode with
// mxMode_ set, the user is asked for a place and flags first. From source mode without mxMode_
// neither branch runs, and the current file and top line are kept. The paths that succeed share
// the steps at the end.
void SourceViewModel::OnMixMode() {
    if (mode_ == kMixMode) return;
    if (mode_ == kSourceMode && mxMode_) {
        // The flags to disassemble with are asked with the place to start.
        MxFlags now;
        if (!GetNowMX(&now.m, &now.x)) {
            showError();
            return;
        }
        // A port that is not connected counts as a cancelled question, so the mode stays as it is.
        const auto answer = ports_.askMxPlace ? ports_.askMxPlace(0, topAddress_, topLine_, now) : std::nullopt;
        if (!answer) return;
        std::int32_t line = 0;
        if (answer->isAddress) {
            std::uint16_t found = 0;
            const char* file = nullptr;
            if (!core_.LOAD_AddrToLine || core_.LOAD_AddrToLine(answer->value, &found, &file) != 1) return;
            line = found;
        } else {
            line = std::int32_t(answer->value);
            std::uint32_t near = 0;
            if (!lineToAddr_.SearchLineToAddr(line, &near, 1)) return;
            topAddress_ = near;
        }
        // Flags and top line are stored only once the chosen place has been resolved; a cancelled
        // question or a failed lookup returns before this and keeps the former ones.
        setMxFlags(std::uint32_t(answer->flags.m), std::uint32_t(answer->flags.x));
        topLine_ = std::max(line, 1);
    } else if (mode_ == kDisasmMode) {
        std::uint16_t line = 0;
        const char* file = nullptr;
        if (!lineToAddr_.SearchAddrToLine(topAddress_, &line, &file, -1) || !file) return;
        const std::string name = file;
        // Read into a separate object so that a failed read leaves file_ and the view on the file
        // shown before. The tab stop is carried over because the new object replaces the old one
        // entirely.
        CSrcFile read(core_);
        read.SetTabStop(file_.GetTabStop());
        if (!read.ReadFile(name)) {
            showError();
            return;
        }
        file_ = std::move(read);
        topLine_ = std::max<std::int32_t>(line, 1);
        // The find position and the line table still refer to the previous file, so both are reset
        // once file_ has been replaced.
        ResetFindPos();
        lineToAddr_.SetFile(name, file_.GetFileMaxLine());
    }
    // The mode is set before the rebuild, so the mixed lines are made with the new mode, file and
    // top line already in place.
    SetDispMode(kMixMode);
    RebuildMix();
    SetVScrollBar();
    if (ports_.setFilename) ports_.setFilename(file_.GetFilePath());
}

// The title is cleared first, and each early return goes through stop to put it back. The top line
// is turned into an address, which becomes the top of the disassembly; without one the switch is
// given up.
void SourceViewModel::OnDisasmMode() {
    if (mode_ == kDisasmMode) return;
    if (ports_.setFilename) ports_.setFilename(std::string());
    // A switch that stops leaves the title on the file still shown.
    const auto stop = [this] {
        if (ports_.setFilename) ports_.setFilename(file_.GetFilePath());
    };
    std::uint32_t address = 0;
    if (!lineToAddr_.SearchLineToAddr(topLine_, &address, 1)) return stop();
    topAddress_ = address;
    // At pc_ the current flags apply, so nobody is asked, and failing to get them shows an error
    // but does not stop the switch. Elsewhere the user is asked when coming from source mode,
    // while coming from mixed mode keeps the flags already set.
    if (mxMode_ && topAddress_ == pc_) {
        disasm_.Clear();
        std::int32_t m = 0, x = 0;
        if (GetNowMX(&m, &x)) setMxFlags(std::uint32_t(m), std::uint32_t(x));
        else showError();
    } else if (mxMode_ && mode_ == kSourceMode) {
        MxFlags now;
        if (!GetNowMX(&now.m, &now.x)) {
            showError();
            return stop();
        }
        const auto answer = ports_.askMxAddress ? ports_.askMxAddress(topAddress_, now) : std::nullopt;
        if (!answer) return stop();
        disasm_.Clear();
        setMxFlags(std::uint32_t(answer->flags.m), std::uint32_t(answer->flags.x));
    }
    CreateDisAsm(GetLineMax() - 1);
    SetDispMode(kDisasmMode);
    SetVScrollBar();
}

// Returns 1 without touching the outputs when mxMode_ is off, so callers pass flags that already
// hold initial values. With mxMode_ on, 1 means the core delivered both flags, and 0 that the call
// is absent or failed.
std::int32_t SourceViewModel::GetNowMX(std::int32_t* m, std::int32_t* x) const {
    if (!mxMode_) return 1;
    return core_.IN1_Get_MX && core_.IN1_Get_MX(m, x) ? 1 : 0;
}

void SourceViewModel::MxViewAddress() {
    MxFlags now;
    if (!GetNowMX(&now.m, &now.x)) {
        showError();
        return;
    }
    if (mode_ == kDisasmMode) {
        const auto answer = ports_.askMxAddress ? ports_.askMxAddress(topAddress_, now) : std::nullopt;
        if (!answer) return;
        setMxFlags(std::uint32_t(answer->flags.m), std::uint32_t(answer->flags.x));
        // Instructions decoded under the former flags no longer hold, so they are dropped before
        // the view moves to the new address.
        disasm_.Clear();
        ChgViewAddr(answer->value);
        return;
    }
    // The dialog is offered the address found for the top line, or 0 when the line has none.
    std::uint32_t nearest = 0;
    if (!lineToAddr_.SearchLineToAddr(topLine_, &nearest, 1)) nearest = 0;
    const auto answer = ports_.askMxPlace ? ports_.askMxPlace(0, nearest, topLine_, now) : std::nullopt;
    if (!answer) return;
    setMxFlags(std::uint32_t(answer->flags.m), std::uint32_t(answer->flags.x));
    if (answer->isAddress) {
        disasm_.Clear();
        ChgViewAddr(answer->value);
        return;
    }
    // The name is held in a string of its own, because the calls below may load a file into file_
    // again.
    const std::string file = file_.GetFilename();
    if (mode_ == kMixMode) ChgViewMix(file.c_str(), std::int32_t(answer->value));
    else ChgViewSource(file.c_str(), std::int32_t(answer->value));
}

void SourceViewModel::MxViewSource() {
    MxFlags now;
    if (!GetNowMX(&now.m, &now.x)) {
        showError();
        return;
    }
    const auto answer =
        ports_.askMxSource ? ports_.askMxSource(file_.GetFilename(), now, mode_ != kSourceMode) : std::nullopt;
    if (!answer) return;
    // Set before the view changes, so that anything disassembled for the chosen file or function
    // uses the new flags.
    setMxFlags(std::uint32_t(answer->flags.m), std::uint32_t(answer->flags.x));
    ViewSourceChosen(answer->file, answer->functionLine, answer->functionAddress);
}

// Source and mixed mode need only source information in the core. In disassembly the address at
// the top must also belong to an object the core knows.
bool SourceViewModel::SourceModesEnabled() const {
    if (loading()) return false;
    if (!core_.LOAD_ChkSrcInfo || core_.LOAD_ChkSrcInfo() == 0) return false;
    if (mode_ == kDisasmMode) return core_.LOAD_AddrToObj && core_.LOAD_AddrToObj(topAddress_) != nullptr;
    return true;
}

// Tries to stay in the current mode first; when the file cannot be shown that way, or the view is
// in disassembly, it goes to an address instead. A functionLine of 0 means that no function was
// chosen.
void SourceViewModel::ViewSourceChosen(const std::string& file, std::int32_t functionLine,
                                       std::uint32_t functionAddress) {
    const bool function = functionLine != 0;
    const std::int32_t top = function ? std::max(functionLine - 1, 1) : 1;
    if (mode_ == kSourceMode && ChgViewSource(file.c_str(), top)) return;
    if (mode_ == kMixMode && ChgViewMix(file.c_str(), top)) return;
    if (mxMode_) disasm_.Clear();
    if (function) {
        ChgViewAddr(functionAddress);
        return;
    }
    if (!core_.LOAD_SrcHaveLines || core_.LOAD_SrcHaveLines(file.c_str()) == 0 || !core_.LOAD_LineToAddr) return;
    // With no function to go to, the first line that has an address decides. When no line has one,
    // the view stays where it is.
    for (std::int32_t line = 0; line <= kLastSearchedLine; ++line) {
        std::uint32_t address = 0;
        if (core_.LOAD_LineToAddr(file.c_str(), std::uint32_t(line), &address) == 1) {
            ChgViewAddr(address);
            return;
        }
    }
}

// Starts with one column selected. selectedAddress keeps its former value when the line has no
// address, so it may be read only while selectedAddressValid is true.
void SourceViewModel::BeginSelection(std::int32_t line, std::int32_t column) {
    selecting = true;
    selectionLine = line;
    selectionColumn = column;
    selectionLength = 1;
    std::uint32_t address = 0;
    // The block around the line is loaded before its address is asked for; lines outside the file
    // skip the loading.
    if (line >= 1 && line <= file_.GetFileMaxLine()) lineToAddr_.LoadBlock(file_.GetFilename().c_str(), line);
    selectedAddressValid = lineToAddr_.GetAddr(std::uint16_t(line), &address) == 1;
    if (selectedAddressValid) selectedAddress = address;
}

// The length is signed while the mouse is dragged: from column 10 back to column 7 it is -3, and
// EndSelection turns it round. It is never left at 0.
void SourceViewModel::ExtendSelection(std::int32_t column) {
    selectionLength = column - selectionColumn;
    if (selectionLength == 0) selectionLength = 1;
}

void SourceViewModel::EndSelection() {
    selecting = false;
    if (selectionLength < 0) {
        // Column 10 with length -3 becomes column 7 with length 3. If the start falls before the
        // line, that part is cut off: column 2 with length -5 gives -3 and 5, then column 0 and
        // length 2.
        selectionColumn += selectionLength;
        selectionLength = -selectionLength;
        if (selectionColumn < 0) {
            selectionLength = selectionColumn + selectionLength;
            selectionColumn = 0;
        }
    }
    // A drag to the left from column 0 is cut to nothing above, and still selects one column.
    if (selectionLength == 0) selectionLength = 1;
}

// Widens the selection to the word around its column; in "a.b+1", column 1 gives column 0 and
// length 3. Past the end of the text the selection stays, apart from a length below 1. The word is
// not extended to the right beyond column 255.
void SourceViewModel::SelectWord() {
    const std::string text = file_.GetLine(selectionLine);
    const auto at = std::size_t(std::max(selectionColumn, 0));
    if (at < text.size() && wordCharacter(text[at])) {
        std::size_t first = at;
        while (first > 0 && wordCharacter(text[first - 1])) --first;
        std::size_t last = at;
        while (last + 1 < std::min<std::size_t>(text.size(), 256) && wordCharacter(text[last + 1])) ++last;
        selectionColumn = std::int32_t(first);
        selectionLength = std::int32_t(last - first + 1);
    } else if (at < text.size()) {
        // Any other character is selected whole: all the columns of a
        // character of several bytes, as it is drawn.
        for (std::size_t start = 0; start <= at;) {
            // Walks from the start of the line because only then is it known where each character
            // begins. A character of three bytes in columns 4 to 6, pointed at in column 5, gives
            // column 4 and length 3.
            const std::size_t bytes = std::size_t(qel::host::textCellAt(text, start).bytes);
            if (at < start + bytes) {
                selectionColumn = std::int32_t(start);
                selectionLength = std::int32_t(bytes);
            }
            start += bytes;
        }
    }
    if (selectionLength < 1) selectionLength = 1;
    std::uint32_t address = 0;
    selectedAddressValid = core_.LOAD_LineToAddr &&
                           core_.LOAD_LineToAddr(file_.GetFilename().c_str(), std::uint32_t(selectionLine), &address) == 1;
    if (selectedAddressValid) selectedAddress = address;
}

// Fails when the selection starts outside the line. A start exactly at the line's end succeeds
// with an empty text, and a length reaching past the end is cut there.
bool SourceViewModel::GetFindString(std::string& text) const {
    const std::string line = file_.GetLine(selectionLine);
    if (selectionColumn + selectionLength < 0 || selectionColumn < 0 ||
        std::int32_t(line.size()) < selectionColumn)
        return false;
    text = line.substr(std::size_t(selectionColumn), std::size_t(std::max(selectionLength, 0)));
    return true;
}

// Returns 1 with the selection moved to the match, or 0 with the selection unchanged; it does not
// wrap round at either end of the file. Upwards, both text and pattern are reversed, so the
// finder's first hit is the match nearest the line's end.
std::int32_t SourceViewModel::DoFindString(const std::string& pattern, std::int32_t flags, bool down) {
    const CStrFind finder;
    const std::int32_t count = file_.GetFileMaxLine();
    const std::int32_t visible = GetLineMax() - 2;
    std::int32_t start = 0;
    std::int32_t length = 0;
    const auto found = [&](std::int32_t line, std::int32_t column) {
        selectionLine = line;
        selectionColumn = column;
        selectionLength = length;
        // The view scrolls only when the match lies outside the lines shown, and then puts it at
        // the top.
        if (line < topLine_ || line > topLine_ + visible) topLine_ = line;
        SetVScrollBar();
        return 1;
    };
    if (down) {
        for (std::int32_t l = std::max(selectionLine, 0); l <= count; ++l) {
            const std::string text = file_.GetLine(l);
            // Starts one column after the current selection's start, so the same match is not
            // found again but an overlapping one is: "aa" in "aaa" is found at column 0, then at
            // column 1.
            const std::size_t from = l == selectionLine ? std::size_t(std::max(selectionColumn + 1, 0)) : 0;
            if (from > text.size()) continue;
            if (finder.FindString(std::string_view(text).substr(from), pattern, flags, &start, &length))
                return found(l, std::int32_t(from) + start);
        }
        return 0;
    }
    const std::string reversedPattern(pattern.rbegin(), pattern.rend());
    // Only the selected line is cut by c; when the selection starts at column 0, the search begins
    // with the whole line above.
    std::int32_t c = selectionColumn - 1;
    std::int32_t l = selectionLine;
    if (c < 0) {
        if (selectionLine <= 0) return 0;
        --l;
        c = 256;
    }
    for (; l >= 0; --l, c = 256) {
        std::string text = file_.GetLine(l);
        // The cut leaves out the current match but keeps one starting a column earlier. With
        // column 10 and length 3 the first 12 columns remain, so a match of 3 can start at column
        // 9 at the latest.
        if (l == selectionLine)
            text.resize(std::min<std::size_t>(std::size_t(std::max(std::min(c + selectionLength, 256), 0)), text.size()));
        const std::string reversed(text.rbegin(), text.rend());
        // A hit in the reversed text is counted from the right: with 12 columns, start 2 and
        // length 3 the match begins at column 12 - 2 - 3 = 7.
        if (finder.FindString(reversed, reversedPattern, flags, &start, &length))
            return found(l, std::max<std::int32_t>(0, std::int32_t(text.size()) - start - length));
    }
    return 0;
}

}  // namespace qel::srcwin
