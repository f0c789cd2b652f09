// The mode commands of a source view, View Source once a file is chosen,
// and the selection of text in source mode.
#include "host/srcwin/source_view_model.h"
#include "host/srcwin/str_find.h"

#include <algorithm>
#include <cctype>

namespace qel::srcwin {

namespace {

constexpr std::uint32_t kCannotChangeMode = 400;
constexpr std::int32_t kLastSearchedLine = 64999;

bool wordCharacter(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '.';
}

}  // namespace

void SourceViewModel::OnSourceMode() {
    if (mode_ == kSourceMode) return;
    if (mode_ == kDisasmMode) {
        std::uint16_t line = 0;
        const char* file = nullptr;
        if (!lineToAddr_.SearchAddrToLine(topAddress_, &line, &file, -1) || !file) {
            if (ports_.showErrorId) ports_.showErrorId(kCannotChangeMode);
            return;
        }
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

void SourceViewModel::OnMixMode() {
    if (mode_ == kMixMode) return;
    if (mode_ == kDisasmMode) {
        std::uint16_t line = 0;
        const char* file = nullptr;
        if (!lineToAddr_.SearchAddrToLine(topAddress_, &line, &file, -1) || !file) return;
        const std::string name = file;
        CSrcFile read(core_);
        read.SetTabStop(file_.GetTabStop());
        if (!read.ReadFile(name)) {
            showError();
            return;
        }
        file_ = std::move(read);
        topLine_ = std::max<std::int32_t>(line, 1);
        ResetFindPos();
        lineToAddr_.SetFile(name, file_.GetFileMaxLine());
    }
    SetDispMode(kMixMode);
    RebuildMix();
    SetVScrollBar();
    if (ports_.setFilename) ports_.setFilename(file_.GetFilePath());
}

void SourceViewModel::OnDisasmMode() {
    if (mode_ == kDisasmMode) return;
    if (ports_.setFilename) ports_.setFilename(std::string());
    std::uint32_t address = 0;
    if (!lineToAddr_.SearchLineToAddr(topLine_, &address, 1)) return;
    topAddress_ = address;
    if (mxMode_ && topAddress_ == pc_) {
        disasm_.Clear();
        std::int32_t m = 0, x = 0;
        if (core_.IN1_Get_MX && core_.IN1_Get_MX(&m, &x)) setMxFlags(std::uint32_t(m), std::uint32_t(x));
    }
    CreateDisAsm(GetLineMax() - 1);
    SetDispMode(kDisasmMode);
    SetVScrollBar();
}

bool SourceViewModel::SourceModesEnabled() const {
    if (loading()) return false;
    if (!core_.LOAD_ChkSrcInfo || core_.LOAD_ChkSrcInfo() == 0) return false;
    if (mode_ == kDisasmMode) return core_.LOAD_AddrToObj && core_.LOAD_AddrToObj(topAddress_) != nullptr;
    return true;
}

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
    for (std::int32_t line = 0; line <= kLastSearchedLine; ++line) {
        std::uint32_t address = 0;
        if (core_.LOAD_LineToAddr(file.c_str(), std::uint32_t(line), &address) == 1) {
            ChgViewAddr(address);
            return;
        }
    }
}

void SourceViewModel::BeginSelection(std::int32_t line, std::int32_t column) {
    selecting = true;
    selectionLine = line;
    selectionColumn = column;
    selectionLength = 1;
    std::uint32_t address = 0;
    if (line >= 1 && line <= file_.GetFileMaxLine()) lineToAddr_.LoadBlock(file_.GetFilename().c_str(), line);
    selectedAddressValid = lineToAddr_.GetAddr(std::uint16_t(line), &address) == 1;
    if (selectedAddressValid) selectedAddress = address;
}

void SourceViewModel::ExtendSelection(std::int32_t column) {
    selectionLength = column - selectionColumn;
    if (selectionLength == 0) selectionLength = 1;
}

void SourceViewModel::EndSelection() {
    selecting = false;
    if (selectionLength < 0) {
        selectionColumn += selectionLength;
        selectionLength = -selectionLength;
        if (selectionColumn < 0) {
            selectionLength = selectionColumn + selectionLength;
            selectionColumn = 0;
        }
    }
    if (selectionLength == 0) selectionLength = 1;
}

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
    }
    if (selectionLength < 1) selectionLength = 1;
    std::uint32_t address = 0;
    selectedAddressValid = core_.LOAD_LineToAddr &&
                           core_.LOAD_LineToAddr(file_.GetFilename().c_str(), std::uint32_t(selectionLine), &address) == 1;
    if (selectedAddressValid) selectedAddress = address;
}

bool SourceViewModel::GetFindString(std::string& text) const {
    const std::string line = file_.GetLine(selectionLine);
    if (selectionColumn + selectionLength < 0 || selectionColumn < 0 ||
        std::int32_t(line.size()) < selectionColumn)
        return false;
    text = line.substr(std::size_t(selectionColumn), std::size_t(std::max(selectionLength, 0)));
    return true;
}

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
        if (line < topLine_ || line > topLine_ + visible) topLine_ = line;
        SetVScrollBar();
        return 1;
    };
    if (down) {
        for (std::int32_t l = std::max(selectionLine, 0); l <= count; ++l) {
            const std::string text = file_.GetLine(l);
            const std::size_t from = l == selectionLine ? std::size_t(std::max(selectionColumn + 1, 0)) : 0;
            if (from > text.size()) continue;
            if (finder.FindString(std::string_view(text).substr(from), pattern, flags, &start, &length))
                return found(l, std::int32_t(from) + start);
        }
        return 0;
    }
    const std::string reversedPattern(pattern.rbegin(), pattern.rend());
    std::int32_t c = selectionColumn - 1;
    std::int32_t l = selectionLine;
    if (c < 0) {
        if (selectionLine <= 0) return 0;
        --l;
        c = 256;
    }
    for (; l >= 0; --l, c = 256) {
        std::string text = file_.GetLine(l);
        if (l == selectionLine)
            text.resize(std::min<std::size_t>(std::size_t(std::max(std::min(c + selectionLength, 256), 0)), text.size()));
        const std::string reversed(text.rbegin(), text.rend());
        if (finder.FindString(reversed, reversedPattern, flags, &start, &length))
            return found(l, std::max<std::int32_t>(0, std::int32_t(text.size()) - start - length));
    }
    return 0;
}

}  // namespace qel::srcwin
