/*
 * Drives one window of the C watch family: its scrolling, commands, selection, searching and
 * dragging. The rows belong to the shared model, one list per kind, so windows of the same kind
 * show and change the same rows. Target events arrive in OnUpdate, which refills the list when the
 * scope has changed, reads the visible rows and asks for a repaint through a callback. Commands go
 * through run, which first asks enabled. Open must come before Close for the watch-point file to
 * be saved, and reads of the target wait for mayRead_.
 */
#include "host/datawin/cwatch/cwatch_view_model.h"

#include "host/datawin/asmwatch/watch_target.h"
#include "host/frame/errors/err_functions.h"
#include "host/frame/templates/window_kinds.h"
#include "host/srcwin/str_find.h"

#include <algorithm>

namespace qel::host {

namespace cwatch_cmd = cwatch_command;

namespace {

constexpr std::size_t kFindLimit = 255;

// The part of a path after its last folder separator.
std::string fileNameOf(const char* path) {
    if (!path) return {};
    const std::string text(path);
    const std::size_t slash = text.find_last_of("/\\");
    // "out/demo.abs" gives "demo.abs"; a path that ends in a separator gives an empty name.
    return slash == std::string::npos ? text : text.substr(slash + 1);
}

}  // namespace

CwatchViewModel::CwatchViewModel(CwatchModel& model, int kind, CwatchPrompts& prompts)
    : model_(model), kind_(std::clamp(kind, 0, kCwatchKinds - 1)), prompts_(prompts) {
    // The clamp in the initialiser keeps kind_ a valid bit number and array index. The bit and the
    // counter set here are taken back in the destructor.
    model_.openMask |= 1u << kind_;
    ++model_.openViews[std::size_t(kind_)];
}

// Does its work once. The sample tick starts at the current time, so the first timed sample waits
// a whole period, and the watch-point file is read for the C watch kind alone.
void CwatchViewModel::Open() {
    if (opened_) return;
    opened_ = true;
    const CoreFunctions& core = model_.core();
    if (core.CEXP_Get_RRAM) core.CEXP_Get_RRAM();
    rows().lastSampleTick = model_.now();
    if (kind_ == kCwatchWatch) model_.LoadWatchPoints(model_.watchPointPath());
    model_.updatePC();
}

// Close runs first because it saves the rows that ClearList then removes.
CwatchViewModel::~CwatchViewModel() {
    Close();
    // The rows are the kind's, not this window's: a window of the same kind
    // opened before this one went has filled them and shows them.
    if (--model_.openViews[std::size_t(kind_)] > 0) return;
    model_.ClearList(kind_);
    model_.openMask &= ~(1u << kind_);
    // Rows put into the closed C watch's list go with the family's last window.
    if (kind_ != kCwatchWatch && model_.openMask == 0) model_.ClearList(kCwatchWatch);
}

// Runs once, so the destructor can call it again after an explicit close without a second write of
// the file.
void CwatchViewModel::Close() {
    if (closed_) return;
    closed_ = true;
    // A window that never opened has not read the file: writing would lose it.
    if (opened_ && kind_ == kCwatchWatch) model_.SaveWatchPoints(model_.watchPointPath());
}

void CwatchViewModel::repaint() {
    if (repaint_) repaint_();
}

// Reads the values of the lines in view before painting, so that the window doesn't paint old
// ones. Rows out of view are not read until they scroll in.
void CwatchViewModel::refresh() {
    model_.RefreshVisible(kind_, visibleLines_);
    repaint();
}

void CwatchViewModel::saveSettings() {
    if (saveSettings_) saveSettings_();
}

// The returned kind lets askRamMonitorArea stop on a fatal error. Without a callback the error is
// still shown, and 0 is returned.
int CwatchViewModel::showCurrentError() const {
    if (showCurrentKind_) return showCurrentKind_();
    model_.errors().current();
    return 0;
}

// ---- geometry and scrolling -----------------------------------------------

void CwatchViewModel::setGeometry(int visibleLines, int fullLines, int columns) {
    visibleLines_ = std::max(visibleLines, 0);
    // A last line that is cut off counts as visible but not as full. Values are read for visible
    // lines, while scroll limits use full ones.
    fullLines_ = std::clamp(fullLines, 0, visibleLines_);
    columns_ = std::max(columns, 0);
}

void CwatchViewModel::OnSize(int visibleLines, int fullLines, int columns, bool grew) {
    setGeometry(visibleLines, fullLines, columns);
    CwatchList& list = rows();
    if (!grew || list.count() == 0) return;
    // When the window grows past the end of the list, the list moves down to fill the gap. With 10
    // rows, top row 6 and 8 full lines, 4 rows are in use and 4 lines are free, so the top row
    // becomes 2.
    const int free = fullLines_ - (list.count() - list.topIndex);
    if (free > 0) list.topIndex -= std::min(free, list.topIndex);
    if (mayRead_()) model_.RefreshVisible(kind_, visibleLines_);
}

int CwatchViewModel::verticalRange() const {
    return fullLines_ >= rows().count() ? 0 : rows().count() - fullLines_;
}

// A positive n moves towards the start of the list, a negative one towards its end. The result is
// the number of rows really moved after limiting, with 0 for no movement.
int CwatchViewModel::scrollVertical(Scroll how, int thumb) {
    // Rows come into view only with their values read.
    if (!mayRead_()) return 0;
    CwatchList& list = rows();
    int n = 0;
    switch (how) {
    case Scroll::LineUp: n = 1; break;
    case Scroll::LineDown: n = -1; break;
    case Scroll::PageUp: n = fullLines_; break;
    case Scroll::PageDown: n = -fullLines_; break;
    case Scroll::Thumb: n = list.topIndex - thumb; break;
    case Scroll::Top: n = list.topIndex; break;
    case Scroll::Bottom: n = -list.count(); break;
    }
    // Going down stops when the last row is on the last full line. With 20 rows, top row 5 and 8
    // full lines, a page down asks for -8 but gets -7, and the top row becomes 12. The inner max
    // keeps a list shorter than the window from turning the limit positive.
    if (n < 0) n = std::max(n, -std::max(list.count() - list.topIndex - fullLines_, 0));
    n = std::min(n, list.topIndex);
    if (n == 0) return 0;
    list.topIndex -= n;
    refresh();
    return n;
}

// The sign is the reverse of scrollVertical: a positive step moves to the right. The step is
// worked out again after the clamp, so the caller gets the distance really moved.
int CwatchViewModel::scrollHorizontal(Scroll how, int thumb) {
    int n = 0;
    switch (how) {
    case Scroll::LineUp: n = -1; break;
    case Scroll::LineDown: n = 1; break;
    case Scroll::PageUp: n = -columns_; break;
    case Scroll::PageDown: n = columns_; break;
    case Scroll::Thumb: n = thumb - hScrollPos_; break;
    case Scroll::Top: n = -hScrollPos_; break;
    case Scroll::Bottom: n = kHScrollRange - hScrollPos_; break;
    }
    const int position = std::clamp(hScrollPos_ + n, 0, kHScrollRange);
    n = position - hScrollPos_;
    hScrollPos_ = position;
    if (n != 0) repaint();
    return n;
}

// ---- events ---------------------------------------------------------------

void CwatchViewModel::OnUpdate(std::int32_t code) {
    const CoreFunctions& core = model_.core();
    // The cases are stacked by how much work they need, and each falls into the next: reload the
    // file, clear the RAM-monitor data, fetch it again, then rebuild and read the rows. A code
    // enters at its own level and runs everything below it.
    switch (code) {
    case 1205: repaint(); return;
    case 1204: sampleTick(); return;
    case 1034:
        // Dropping the built flag and the scope pointers makes the next maintainList fill the
        // lists again, even if a new scope has the same address as the old one.
        globalsBuilt_ = false;
        fileScope_ = nullptr;
        localScope_ = nullptr;
        if (kind_ == kCwatchWatch) model_.SaveWatchPoints(model_.watchPointPath());
        repaint();
        return;
    case 1200: refresh(); return;
    case 1010:
        globalsBuilt_ = false;
        fileScope_ = nullptr;
        localScope_ = nullptr;
        if (kind_ == kCwatchWatch) model_.LoadWatchPoints(model_.watchPointPath());
        [[fallthrough]];
    case 1025:
    case 1026:
        if (core.CEXP_Clear_rram) core.CEXP_Clear_rram();
        for (auto& item : rows().items) item.ramStatus = 0;
        [[fallthrough]];
    case 1002:
    case 1003:
    case 1004:
    case 1005:
    case 1006:
    case 1007:
    case 1008:
    case 1009:
        // This stops the reading only. The file load and the clearing above have already been done
        // for the codes that ask for them.
        if (!mayRead_()) return;
        if (model_.ramMonitorEnabled && kind_ != kCwatchLocal && core.CEXP_Get_RRAM) core.CEXP_Get_RRAM();
        [[fallthrough]];
    case 1019:
    case 1020:
    case 1021:
    case 1202:
        // Checked again for the codes that enter here and have not passed the test above.
        if (!mayRead_()) return;
        model_.updatePC();
        maintainList();
        refresh();
        return;
    default: return;
    }
}

// Does the same reading as OnUpdate does for codes 1002 to 1009, for a caller that has no event to
// pass on.
void CwatchViewModel::ReadAgain() {
    if (!mayRead_()) return;
    const CoreFunctions& core = model_.core();
    if (model_.ramMonitorEnabled && kind_ != kCwatchLocal && core.CEXP_Get_RRAM) core.CEXP_Get_RRAM();
    model_.updatePC();
    maintainList();
    refresh();
}

void CwatchViewModel::sampleTick() {
    if (kind_ == kCwatchLocal || !model_.ramMonitorEnabled || !mayRead_()) return;
    CwatchList& list = rows();
    const std::uint32_t now = model_.now();
    // The unsigned subtraction stays right when the tick counter wraps: from 0xFFFFFFF0 to 0x10
    // gives 0x20, or 32.
    if (now - list.lastSampleTick < static_cast<std::uint32_t>(model_.samplingPeriod)) return;
    list.lastSampleTick = now;
    if (model_.core().CEXP_Get_RRAM) model_.core().CEXP_Get_RRAM();
    model_.RefreshVisibleRam(kind_, visibleLines_);
    repaint();
}

// Refills a scope list only when its scope has changed. An early return keeps the rows as they
// are, with their selection and expanded children, and leaves the caller to refresh the values.
// The C watch's own list is never refilled here.
void CwatchViewModel::maintainList() {
    const CoreFunctions& core = model_.core();
    CCppDB* db = core.GetCppDB ? core.GetCppDB() : nullptr;
    CwatchNamePanes panes = panes_;
    switch (kind_) {
    case kCwatchGlobal:
        // The global list doesn't depend on the position, so it is filled once and again only
        // after OnUpdate has reset the flag.
        if (globalsBuilt_) return;
        globalsBuilt_ = true;
        model_.FillFromScope(kind_, kScopeGlobal);
        {
            const char* program = nullptr;
            std::int32_t mode = 0;
            if (core.EVT_ChkLoadfile) core.EVT_ChkLoadfile(&program, &mode);
            panes.name = fileNameOf(program);
        }
        break;
    case kCwatchFileLocal: {
        // The scope is set at the current position before the database is asked for its current
        // file and scope, since those queries depend on it.
        const bool inScope = db && core.CEXP_Set_Scope && core.CEXP_Set_Scope(model_.position()) == 1;
        if (!inScope) {
            // Forgetting the pointer along with the rows matters: on a return to the same scope
            // the comparison below would otherwise match and leave the list empty.
            fileScope_ = nullptr;
            model_.ClearList(kind_);
            panes.name.clear();
            break;
        }
        const CVFileScope* scope = db->GetCurrentFileScope();
        if (scope == fileScope_) return;
        fileScope_ = scope;
        model_.FillFromScope(kind_, kScopeFile);
        panes.name = fileNameOf(db->GetCurrentFileName());
        break;
    }
    case kCwatchLocal: {
        const bool inScope = db && core.CEXP_Set_Scope && core.CEXP_Set_Scope(model_.position()) == 1;
        if (!inScope) {
            localScope_ = nullptr;
            model_.ClearList(kind_);
            panes = {};
            break;
        }
        const CVLocalScope* scope = db->GetCurrentScope();
        if (scope == localScope_) return;
        localScope_ = scope;
        model_.FillFromScope(kind_, kScopeLocal);
        panes.fileName = fileNameOf(db->GetCurrentFileName());
        const CVFunction* function = db->GetCurrentFunc();
        panes.name = function && function->GetName() ? function->GetName() : "";
        break;
    }
    default: return;
    }
    const bool changed = panes.name != panes_.name || panes.fileName != panes_.fileName;
    // The new names are stored before the callback runs, so that it finds them in place.
    panes_ = std::move(panes);
    if (changed && panesChanged_) panesChanged_();
}

// ---- selection and commands -----------------------------------------------

bool CwatchViewModel::delAllowed() const {
    // Only root rows of the C watch can be deleted; a child row is part of its parent's expansion.
    const int selected = rows().selectedIndex();
    return kind_ == kCwatchWatch && selected >= 0 && rows().items[std::size_t(selected)].root();
}

bool CwatchViewModel::setAllowed() const {
    const int selected = rows().selectedIndex();
    return selected >= 0 && rows().items[std::size_t(selected)].settable;
}

// Used by run as its gate too, so a command refused here does nothing however it is called. The
// RAM-monitor commands depend on what the target reports for the matching service.
bool CwatchViewModel::enabled(std::uint32_t command) const {
    const WatchTarget target(model_.core());
    switch (command) {
    case cwatch_cmd::kFont:
    case cwatch_cmd::kRadix:
    case cwatch_cmd::kAdd:
    case cwatch_cmd::kAddPointer:
    case cwatch_cmd::kLayout:
    case cwatch_cmd::kDisplayString: return true;
    case cwatch_cmd::kDel: return hasSelection() && delAllowed();
    case cwatch_cmd::kSet: return hasSelection() && setAllowed();
    case cwatch_cmd::kCancel:
    case cwatch_cmd::kCwatch:
    case cwatch_cmd::kCwatchPointer: return hasSelection();
    case cwatch_cmd::kDelAll:
    case cwatch_cmd::kSort:
    case cwatch_cmd::kFind: return rows().count() != 0;
    case cwatch_cmd::kRamMonitorEnable:
    case cwatch_cmd::kSampling: return target.serviceInfo(kServiceRamMonitor) != 0;
    case cwatch_cmd::kRamMonitorArea: return target.serviceInfo(kServiceRamMonitorArea) != 0;
    case cwatch_cmd::kColour: return target.serviceInfo(kServiceRamMonitorColour) != 0;
    case cwatch_cmd::kClear: return target.serviceInfo(kServiceRamMonitorClear) != 0;
    default: return false;
    }
}

bool CwatchViewModel::checked(std::uint32_t command) const {
    const CoreFunctions& core = model_.core();
    if (command == cwatch_cmd::kDisplayString) return core.CEXP_Get_Disp_String && core.CEXP_Get_Disp_String() == 1;
    if (command == cwatch_cmd::kRamMonitorEnable) return model_.ramMonitorEnabled;
    if (command == cwatch_cmd::kLayout) return hideTypes_;
    return false;
}

void CwatchViewModel::clearSelection() {
    for (auto& item : rows().items) item.selected = false;
}

void CwatchViewModel::selectOnly(int index) {
    clearSelection();
    if (index >= 0 && index < rows().count()) rows().items[std::size_t(index)].selected = true;
}

void CwatchViewModel::addFromDialog(bool pointer) {
    const int selected = rows().selectedIndex();
    const std::string preset = selected >= 0 ? rows().items[std::size_t(selected)].expression : std::string();
    const auto text = pointer ? prompts_.addPointerExpression(preset) : prompts_.addExpression(preset);
    if (!text || text->empty()) return;
    if (text->size() >= kCwatchExpressionLimit) {
        model_.errors().number(kErrorExpressionTooLong);
        return;
    }
    // Either way the new row goes to the C watch, whichever kind of window asked. Only the plain
    // form reports a failure here.
    if (pointer)
        model_.AddPointerItem(*text);
    else if (!model_.AddItem(*text, kCwatchWatch))
        model_.errors().current();
    repaint();
}

bool CwatchViewModel::run(std::uint32_t command) {
    if (!enabled(command)) return false;
    const CoreFunctions& core = model_.core();
    // May be -1. For delete and set, enabled has already made sure that it is a valid row.
    const int selected = rows().selectedIndex();
    switch (command) {
    case cwatch_cmd::kRadix:
        model_.CycleListRadix(kind_);
        refresh();
        return true;
    case cwatch_cmd::kAdd: addFromDialog(false); return true;
    case cwatch_cmd::kAddPointer: addFromDialog(true); return true;
    case cwatch_cmd::kDel:
        // Collapsing first takes the child rows out, so that none stay in the list without their
        // parent.
        model_.Collapse(kind_, selected);
        model_.RemoveItem(kind_, selected);
        repaint();
        return true;
    case cwatch_cmd::kSet: {
        const auto value = prompts_.setValue();
        if (!value || value->empty()) return true;
        if (value->size() >= kCwatchExpressionLimit) {
            model_.errors().number(kErrorExpressionTooLong);
            return true;
        }
        if (rows().items[std::size_t(selected)].settable && !model_.SetItemValue(*value, selected, kind_))
            model_.errors().current();
        return true;
    }
    case cwatch_cmd::kCancel:
        clearSelection();
        repaint();
        return true;
    case cwatch_cmd::kDelAll:
        if (!prompts_.confirmDeleteAll()) return true;
        model_.ClearList(kind_);
        repaint();
        return true;
    case cwatch_cmd::kLayout:
        hideTypes_ = !hideTypes_;
        repaint();
        return true;
    case cwatch_cmd::kSort:
        model_.Sort(kind_);
        refresh();
        return true;
    case cwatch_cmd::kDisplayString:
        if (core.CEXP_Set_Disp_String)
            core.CEXP_Set_Disp_String(core.CEXP_Get_Disp_String && core.CEXP_Get_Disp_String() == 1 ? 0 : 1);
        if (core.EVT_Happen) core.EVT_Happen(1202);
        saveSettings();
        return true;
    case cwatch_cmd::kRamMonitorEnable:
        // Fetches the data before the monitor is turned on, so that the refresh caused by the
        // event has something to show.
        if (!model_.ramMonitorEnabled && core.CEXP_Get_RRAM) core.CEXP_Get_RRAM();
        model_.ramMonitorEnabled = !model_.ramMonitorEnabled;
        if (core.EVT_Happen) core.EVT_Happen(1202);
        saveSettings();
        return true;
    case cwatch_cmd::kRamMonitorArea: askRamMonitorArea(); return true;
    case cwatch_cmd::kColour:
        if (const auto colours = prompts_.accessColours(model_.colours)) {
            model_.colours = *colours;
            // New colours need no new values, so the event sent is the one that OnUpdate answers
            // with a repaint alone.
            if (core.EVT_Happen) core.EVT_Happen(1205);
            saveSettings();
        }
        return true;
    case cwatch_cmd::kSampling:
        if (const auto period = prompts_.samplingPeriod(model_.samplingPeriod)) {
            model_.samplingPeriod = *period;
            saveSettings();
        }
        return true;
    case cwatch_cmd::kClear:
        if (core.IN1_Clear_rram && core.IN1_Clear_rram() != 0) repaint();
        return true;
    case cwatch_cmd::kCwatch:
    case cwatch_cmd::kCwatchPointer: {
        // Copied, because adding to the C watch can change the very list that holds this row.
        const std::string expression = rows().items[std::size_t(selected)].expression;
        if (command == cwatch_cmd::kCwatch) model_.AddCWatch(expression);
        else model_.AddCWatchPointer(expression);
        return true;
    }
    default: return false;
    }
}

// Asks until the text gives a usable start, the person cancels or a fatal error comes up. Each new
// question starts from the target's current area, not from the rejected text.
void CwatchViewModel::askRamMonitorArea() {
    const CoreFunctions& core = model_.core();
    const WatchTarget target(core);
    const std::uint32_t limit = static_cast<std::uint32_t>(target.topAddress());
    std::uint32_t current = 0;
    if (core.IN1_Get_rram_area) core.IN1_Get_rram_area(&current);
    const std::string preset = model_.formatAddress(current);
    for (;;) {
        const auto text = prompts_.ramMonitorArea(preset);
        if (!text) return;
        const auto value = target.eval(*text, 16, kLabelsFirst);
        if (!value) {
            if (showCurrentError() == kErrorKindFatal) return;
            model_.errors().ring();
            continue;
        }
        // The start is rounded down to a multiple of 16: 0x1234 becomes 0x1230.
        std::uint32_t start = *value & ~0xFu;
        if (start > limit) {
            model_.errors().number(kErrorAreaRange);
            continue;
        }
        std::uint32_t size = 0;
        if (core.IN1_Get_rram_size) core.IN1_Get_rram_size(&size);
        // An area that would run past the top is moved down to end exactly there. With a limit of
        // 0xFFFF and a size of 0x400, a start of 0xFF00 becomes 0xFC00.
        if (size > 0 && start + (size - 1) > limit) start = limit - size + 1;
        if (core.IN1_Set_rram_area) core.IN1_Set_rram_area(start);
        return;
    }
}

// ---- mouse and keys -------------------------------------------------------

int CwatchViewModel::rowAt(int line) const {
    if (line < 0) return -1;
    const int index = rows().topIndex + line;
    return index < rows().count() ? index : -1;
}

// Returns true only when the row was already selected, and then changes nothing. A press that
// selects a row, or hits none, returns false.
bool CwatchViewModel::press(int line) {
    const int index = rowAt(line);
    if (index < 0) return false;
    if (rows().items[std::size_t(index)].selected) return true;
    selectOnly(index);
    repaint();
    return false;
}

void CwatchViewModel::doubleClick(int line) {
    const int index = rowAt(line);
    if (index < 0) return;
    CwatchItem& item = rows().items[std::size_t(index)];
    switch (item.expandState) {
    case CwatchExpand::Leaf:
        item.radix = CwatchModel::nextRadix(item.radix);
        // A base-class row takes the new radix but is not evaluated.
        if (!item.baseClass) model_.EvaluateRow(kind_, index);
        break;
    case CwatchExpand::Collapsed:
        model_.Expand(kind_, index, [this](const std::string& message, const std::string& start,
                                           const std::string& end) { return prompts_.arrayRange(message, start, end); });
        break;
    case CwatchExpand::Expanded: model_.Collapse(kind_, index); break;
    }
    repaint();
}

void CwatchViewModel::key(Key key) {
    switch (key) {
    case Key::PageUp: scrollVertical(Scroll::PageUp); break;
    case Key::PageDown: scrollVertical(Scroll::PageDown); break;
    case Key::Home: scrollVertical(Scroll::Top); break;
    case Key::End: scrollVertical(Scroll::Bottom); break;
    case Key::Up: scrollVertical(Scroll::LineUp); break;
    case Key::Down: scrollVertical(Scroll::LineDown); break;
    case Key::Left: scrollHorizontal(Scroll::LineUp); break;
    case Key::Right: scrollHorizontal(Scroll::LineDown); break;
    case Key::Delete:
        // Without this test the key would still be harmless, as run asks enabled, which makes the
        // same check.
        if (delAllowed()) run(cwatch_cmd::kDel);
        break;
    }
}

// ---- finding --------------------------------------------------------------

void CwatchViewModel::findNext(const std::string& pattern, bool matchCase, bool wildcards, bool down) {
    CwatchList& list = rows();
    if (list.count() == 0 || pattern.empty()) return;
    const std::string text = pattern.substr(0, kFindLimit);
    const std::int32_t flags = (matchCase ? 0 : CStrFind::kFoldCase) | (wildcards ? CStrFind::kWildcards : 0);
    const int selected = list.selectedIndex();
    // The search starts next to the selected row, so that repeating it moves on to another match;
    // without a selection it starts at the top row in view. It stops at either end of the list and
    // doesn't wrap round.
    int at = selected >= 0 ? (down ? selected + 1 : selected - 1) : list.topIndex;
    const CStrFind finder;
    for (; at >= 0 && at < list.count(); at += down ? 1 : -1)
        if (finder.FindString(list.items[std::size_t(at)].expression, text, flags, nullptr, nullptr) == 1) break;
    if (at < 0 || at >= list.count()) {
        model_.setError(kErrorNotFound, text);
        model_.errors().current();
        return;
    }
    // With nothing selected, the press below takes its selecting path and repaints.
    clearSelection();
    if (at >= list.topIndex && at < list.topIndex + visibleLines_) {
        press(at - list.topIndex);
        // The last row may stand on the cut-off line, so one step down brings it fully into view.
        if (at == list.count() - 1) scrollVertical(Scroll::LineDown);
        return;
    }
    int top = at;
    const int back = down ? visibleLines_ / 3 : 2 * visibleLines_ / 3;
    top -= std::min(back, top);
    // Pulls the top back when lines would stay empty below the last row. With 22 rows, 9 lines and
    // a top of 17, 4 lines are over and the top becomes 13.
    if (const int over = visibleLines_ + top - list.count(); over > 0) top = std::max(top - over, 0);
    list.topIndex = top;
    if (model_.openMask != 0) model_.broadcast(1202);
    model_.RefreshVisible(kind_, visibleLines_);
    press(at - top);
}

// ---- drag and drop --------------------------------------------------------

std::optional<std::string> CwatchViewModel::startDrag(int line) {
    // Remembers the row by index until finishDrag. The drop in between can shift that row, and
    // drop then corrects the index.
    const int index = rowAt(line);
    if (index < 0) return std::nullopt;
    dragRow_ = index;
    draggingChild_ = !rows().items[std::size_t(index)].root();
    droppedOnItself_ = false;
    return rows().items[std::size_t(index)].expression;
}

void CwatchViewModel::finishDrag(bool moved) {
    const int index = dragRow_;
    const bool child = draggingChild_;
    const bool onItself = droppedOnItself_;
    // The drag state is cleared before any return, so that a cancelled drag leaves nothing behind
    // for the next one.
    dragRow_ = -1;
    draggingChild_ = false;
    droppedOnItself_ = false;
    // The source row goes only when a root row was moved within this window; a drop elsewhere
    // leaves it in place.
    if (!moved || !onItself || child || index < 0 || index >= rows().count()) return;
    model_.Collapse(kind_, index);
    model_.RemoveItem(kind_, index);
    OnUpdate(1202);
}

CwatchDropEffect CwatchViewModel::dropEffect(bool hasText, bool ownDrag, int line) const {
    // Lists other than the C watch accept only their own root rows, which amounts to reordering
    // them.
    if (kind_ != kCwatchWatch && (!ownDrag || draggingChild())) return CwatchDropEffect::None;
    const int index = rowAt(line);
    // An empty list accepts before the text is looked at. In a filled list, the space below the
    // last row passes on to the tests further down and a child row is refused.
    if (index < 0 && rows().count() == 0) return CwatchDropEffect::Copy;
    if (index >= 0 && !rows().items[std::size_t(index)].root()) return CwatchDropEffect::None;
    if (!hasText) return CwatchDropEffect::None;
    return ownDrag && !draggingChild() ? CwatchDropEffect::Move : CwatchDropEffect::Copy;
}

bool CwatchViewModel::drop(const std::string& text, bool ownDrag, bool shift, int line) {
    const int target = rowAt(line);
    if (ownDrag) {
        if (!model_.AddItem(text, kind_)) return false;
        droppedOnItself_ = true;
    } else {
        if (kind_ != kCwatchWatch) return false;
        if ((shift ? model_.AddCWatchPointer(text) : model_.AddCWatch(text)) != 1) return false;
    }
    CwatchList& list = rows();
    const int added = list.count() - 1;
    // The new row arrives at the end and is then moved to the row under the pointer. A drop below
    // the last row leaves it at the end.
    if (target >= 0 && target < added) {
        CwatchItem item = std::move(list.items[std::size_t(added)]);
        list.items.pop_back();
        list.items.insert(list.items.begin() + target, std::move(item));
        // An insertion at or before the dragged row pushes it down by one. Dragging row 3 onto row
        // 1 puts the copy at 1 and the original at 4, which is the row finishDrag must remove;
        // dragging row 1 onto row 3 leaves the original at 1.
        if (dragRow_ >= target) ++dragRow_;
    }
    selectOnly(target >= 0 && target < added ? target : added);
    repaint();
    return true;
}

}  // namespace qel::host
