/*
 * Draws a source file, a mix of source and disassembly, or disassembly alone as rows of columns,
 * and turns scrolling, keys and program events into changes of that picture. The view holds no
 * lines itself: model_ keeps the mode, the top position and the buffers, and calls back through
 * ports that capture the view. A change goes to the model first, then the column layout and the
 * scroll bar follow, and a repaint reads the model again through OnDraw. While edit_ exists the
 * editor stands in for the drawn rows, so drawing and the scroll bar are left alone. Core
 * functions are reached through Core(), and an entry of that table may be null, so it is tested
 * before a call.
 */
#include "host/srcwin/src_view.h"

#include "host/frame/app/held_close.h"
#include "host/frame/app/run_state.h"
#include "host/frame/app/vqb_core_app.h"
#include "host/frame/controls/colour_ref.h"
#include "host/frame/errors/err_functions.h"
#include "host/frame/dialogs/find_dlg.h"
#include "host/frame/views/font_description.h"
#include "host/srcwin/source_edit_ctrl.h"
#include "host/srcwin/source_view_commands.h"
#include "host/srcwin/src_wnd.h"

#include <QApplication>
#include <QCursor>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>

using qel::srcwin::ColorPair;
using qel::srcwin::kDisasmMode;
using qel::srcwin::kMixMode;
using qel::srcwin::kSourceMode;

namespace {

constexpr unsigned kLeft = 0;
constexpr unsigned kCentre = 1;
constexpr unsigned kRight = 2;

}  // namespace

// These three hand the mode, line and file to the next view that opens. OnInitialUpdate reads them
// and empties the name afterwards.
int CSrcView::m_bInitEditMode = 0;
unsigned long CSrcView::m_nInitLine = 0xFFFFFFFFul;
char CSrcView::m_szInitFilename[1024] = {};

CSrcView::CSrcView(QWidget* parent) : CVqbView(parent) {
    // The static makes this run once, for the first view, with that view's palette. Later views
    // leave the shared colours alone, so colours changed in between are kept.
    static const bool colorsSet = [this] {
        qel::srcwin::SourceViewColors::shared().SetDefaultColor(qel::host::colourRefOf(palette().color(QPalette::Text)),
                                                                qel::host::colourRefOf(palette().color(QPalette::Base)));
        return true;
    }();
    (void)colorsSet;
    // The model has to come before the columns, because createColumns asks it for the pass column
    // and the layout.
    makeModel(qel::host::coreFunctions());
    createColumns();
    tip_.Create(this);
    tipTimer_.setSingleShot(true);
    connect(&tipTimer_, &QTimer::timeout, this, [this] {
        // The tip is worked out only if the mouse still stands on the point noted in tipPoint_; a
        // pointer that has moved on gets none.
        if (viewport()->mapFromGlobal(QCursor::pos()) == tipPoint_) PrintCwatch(tipPoint_);
    });
    connect(verticalScrollBar(), &QScrollBar::actionTriggered, this, [this](int action) {
        // SetVScrollBar raises this flag while it writes to the bar, so that its own changes are
        // not taken for scrolling by the user.
        if (settingScrollBar_) return;
        // The codes are those of a Win32 scroll bar: 0 and 1 a line up and down, 2 and 3 a page, 5
        // a drag, 6 and 7 the two ends. keyPressEvent and wheelEvent send the same numbers.
        int code = -1;
        switch (action) {
        case QAbstractSlider::SliderSingleStepSub: code = 0; break;
        case QAbstractSlider::SliderSingleStepAdd: code = 1; break;
        case QAbstractSlider::SliderPageStepSub: code = 2; break;
        case QAbstractSlider::SliderPageStepAdd: code = 3; break;
        case QAbstractSlider::SliderMove: code = 5; break;
        case QAbstractSlider::SliderToMinimum: code = 6; break;
        case QAbstractSlider::SliderToMaximum: code = 7; break;
        default: return;
        }
        // The signal comes after the slider position has moved but before the value follows, so
        // value() would still give the old place here.
        OnVScroll(code, verticalScrollBar()->sliderPosition());
    });
}

// A view that goes without its window closing (the main window going)
// still ends its edit mode; the panes are not told then.
CSrcView::~CSrcView() {
    if (find_) find_->Close();
    FinishEditing(false);
}

// Without an editor nothing happens, so a second call cannot count the same editor down twice. The
// pointer is cleared before the panes are told, so that IsEditMode already answers 0 when they
// ask.
void CSrcView::FinishEditing(bool tellPanes) {
    if (!edit_) return;
    delete edit_;
    edit_ = nullptr;
    const auto& core = Core();
    if (core.SRCINFO_Edit_DecrementNumOfEdit) core.SRCINFO_Edit_DecrementNumOfEdit();
    share_.Release();
    if (tellPanes) ChangePane_StatusBar();
}

// Makes a fresh model over the given core table; a model that was there goes, with its mode,
// position and buffers. The ports capture this view, which is sound because the view owns the
// model.
void CSrcView::makeModel(const qel::host::CoreFunctions& core) {
    qel::srcwin::SourceViewPorts ports;
    ports.setFilename = [this](const std::string& path) { SetFrameFilename(path); };
    ports.modeSet = [this](std::int32_t mode) { DispModeSet(mode); };
    ports.showError = [this] { ShowError(); };
    ports.lineMax = [this] { return std::int32_t(GetLineMax()); };
    ports.running = [this] { return runState() == 260; };
    ports.mayRead = [this] { return scrollRead_.mayRead(); };
    ports.showErrorId = [this](std::uint32_t id) { ShowError(int(id)); };
    ports.beep = [] { QApplication::beep(); };
    addQuestions(ports);
    model_ = std::make_unique<qel::srcwin::SourceViewModel>(core, std::move(ports));
    // A table without this function gives no pass column and no M/X mode.
    model_->passColumn = core.IN1_Get_service_info && core.IN1_Get_service_info(1030) != 0;
    model_->setMxMode(core.IN1_Get_service_info && core.IN1_Get_service_info(1011) != 0);
    if (model_->mxMode()) {
        std::int32_t m = 0, x = 0;
        // When the current flags cannot be read the error is shown and the model keeps the flags
        // it has.
        if (model_->GetNowMX(&m, &x)) model_->setMxFlags(std::uint32_t(m), std::uint32_t(x));
        else ShowError();
    }
    if (core.IN1_Get_mcu_info) {
        const int digits = core.IN1_Get_mcu_info(264);
        // Eight hex digits cover a 32-bit address, so a count outside 1 to 8 is ignored and the
        // earlier width stays.
        if (digits > 0 && digits <= 8) addressDigits_ = digits;
    }
}

// Keeps a pointer to the table, not a copy, so the table must outlive the view. The columns are
// made again because the new core may differ about the pass column.
void CSrcView::UseCore(const qel::host::CoreFunctions& core) {
    core_ = &core;
    makeModel(core);
    createColumns();
}

const qel::host::CoreFunctions& CSrcView::Core() const {
    return core_ ? *core_ : qel::host::coreFunctions();
}

void CSrcView::createColumns() {
    const int cx = GetcxChar();
    // Deleting first lets this run again after UseCore. The pass column is in the list too, as the
    // former model may have had one that the new one lacks.
    for (int id : {kColLine, kColAddress, kColBreak, kColPass, kColCode, kColLabel, kColText})
        DeleteColumn(id);
    // Widths are in characters of the current font: at 8 pixels a character, the line column gets
    // 7 * 8 = 56 pixels, room for the five digits drawn in it.
    CreateColumn(kColLine, 7 * cx, 0);
    CreateColumn(kColAddress, 10 * cx, 0);
    CreateColumn(kColBreak, 4 * cx, 0);
    if (model_->passColumn) CreateColumn(kColPass, 5 * cx, 0);
    CreateColumn(kColCode, 10 * cx, 1);
    CreateColumn(kColLabel, 12 * cx, 1);
    CreateColumn(kColText, 25 * cx, 1);
    DispColumn(kColLine, 0);
    applyLayout();
}

// Has to follow a change of mode or of the model, since the answers come from the model. The break
// and pass columns are not touched here, and the text column is shown in all modes.
void CSrcView::applyLayout() {
    const auto& m = *model_;
    DispColumn(kColLine, m.LayoutShown(qel::srcwin::kGroupLine));
    DispColumn(kColAddress, m.LayoutShown(qel::srcwin::kGroupAddress));
    DispColumn(kColCode, m.LayoutShown(qel::srcwin::kGroupCode));
    DispColumn(kColLabel, m.LayoutShown(qel::srcwin::kGroupLabel));
    DispColumn(kColText, 1);
}

// A handler set in showError_ takes the place of the usual message. The forms below first store
// the number and its details in the core, then end here.
void CSrcView::ShowError() {
    if (showError_) showError_();
    else ERR_DispErrMsg();
}

void CSrcView::ShowError(int number) {
    const auto& core = Core();
    if (core.ERR_SetErrID) core.ERR_SetErrID(std::uint32_t(number));
    ShowError();
}

void CSrcView::ShowError(int number, const char* text) {
    const auto& core = Core();
    if (core.ERR_SetErrID) core.ERR_SetErrID(std::uint32_t(number));
    if (core.ERR_SetErrstr) core.ERR_SetErrstr(0, text);
    ShowError();
}

// A value without a text goes into data slot 0. In the form that also has a text, the text takes
// index 0 and the value index 1.
void CSrcView::ShowError(int number, std::uint32_t value) {
    const auto& core = Core();
    if (core.ERR_SetErrID) core.ERR_SetErrID(std::uint32_t(number));
    if (core.ERR_SetErrdata) core.ERR_SetErrdata(0, value);
    ShowError();
}

void CSrcView::ShowError(int number, const char* text, std::uint32_t value) {
    const auto& core = Core();
    if (core.ERR_SetErrID) core.ERR_SetErrID(std::uint32_t(number));
    if (core.ERR_SetErrstr) core.ERR_SetErrstr(0, text);
    if (core.ERR_SetErrdata) core.ERR_SetErrdata(1, value);
    ShowError();
}

// Climbs the parents to the nearest CSrcWnd. A view held by another kind of window gets null, so
// callers must test the result.
CSrcWnd* CSrcView::frame() const {
    for (QWidget* w = parentWidget(); w; w = w->parentWidget())
        if (auto* found = qobject_cast<CSrcWnd*>(w)) return found;
    return nullptr;
}

bool CSrcView::inActiveFrame() const {
    // The nearest child window counts, whatever window holds the view (the
    // source pane of another library's window too). A view standing in no
    // child window has no other window to give way to.
    for (QWidget* w = parentWidget(); w; w = w->parentWidget()) {
        if (auto* child = qobject_cast<QMdiSubWindow*>(w)) {
            QMdiArea* area = child->mdiArea();
            // A child window that stands in no area counts as not active.
            return area && area->currentSubWindow() == child;
        }
    }
    return true;
}

void CSrcView::SetFrameFilename(const std::string& path) {
    if (CSrcWnd* f = frame()) f->SetFilename(path);
}

void CSrcView::DispModeSet(long) {}

// Counts the whole rows that fit, the header among them: 330 pixels at 16 a row give 20. The
// drawing methods use row 0 for the header, 1 to 19 for content and leave row 20, partly visible,
// blank. A height of 0 gives 0 instead of a division by zero.
long CSrcView::GetLineMax() const {
    const int height = GetcyChar();
    return height > 0 ? viewport()->height() / height : 0;
}

void CSrcView::SetSrcColor(ColorPair& colors, long line) { colors = model_->SrcColor(std::int32_t(line)); }

long CSrcView::IsPCLine(long line) { return model_->IsPCLine(std::int32_t(line)); }

void CSrcView::SetMixColor(ColorPair& colors, unsigned long line, unsigned long address) {
    if (line != 0) {
        colors = model_->MixColor(std::uint32_t(line), std::uint32_t(address));
        return;
    }
    SetDisAsmColor(colors, address);
}

void CSrcView::SetDisAsmColor(ColorPair& colors, unsigned long address) {
    colors = model_->DisAsmColor(std::uint32_t(address));
}

void CSrcView::SetCvColor(ColorPair& colors, unsigned long address) {
    colors = model_->CvColor(std::uint32_t(address));
}

void CSrcView::SetVScrollBar() {
    if (edit_) return;
    const auto bar = model_->SetVScrollBar();
    settingScrollBar_ = true;
    // The range goes in before the value, because Qt clips a value to the range in force at that
    // moment.
    verticalScrollBar()->setRange(bar.min, bar.max);
    // Twenty rows give a page of 18; the lower bound of 1 serves a window of three rows or fewer.
    verticalScrollBar()->setPageStep(std::max<int>(1, int(GetLineMax()) - 2));
    verticalScrollBar()->setValue(bar.position);
    settingScrollBar_ = false;
}

// The model changes first, as applyLayout reads the new mode from it. The text goes back to its
// left edge.
void CSrcView::SetDispMode(long mode) {
    model_->SetDispMode(std::int32_t(mode));
    applyLayout();
    SetHScrollPos(0);
}

void CSrcView::SetLayout() {}

// Chooses what a new view shows: at program start the restored mode, for an edit request the named
// file in the editor, otherwise the named file or, without a name, the place of the program
// counter. Settings are restored and the program counter read before the choice, since both paths
// build on the model's state.
void CSrcView::OnInitialUpdate() {
    CVqbView::OnInitialUpdate();
    if (CSrcWnd* owner = frame()) owner->DropModeCycleItem();
    const bool starting = vqbApp().IsInitial() != 0;
    if (!qobject_cast<CPrgWnd*>(frame())) m_nRestoreFailure = starting ? 0 : 1;
    restoreSettings();
    // A window restored at its place marks the program counter's row before
    // the next stop tells it where that is.
    model_->readPc();
    const std::string name = m_szInitFilename;
    // The cast through 32 bits turns the initial 0xFFFFFFFF into -1, also where long has 64 bits.
    const long line = long(std::int32_t(m_nInitLine));
    if (starting) {
        auto& m = *model_;
        SetDispMode(m.displayMode());
        // The restored file is already in the model; what is left is to tell the line table its
        // name and line count. Disassembly needs no such table.
        if (m.displayMode() != kDisasmMode) m.lineToAddr().SetFile(m.file().GetFilename(), m.file().GetFileMaxLine());
    } else if (m_bInitEditMode == 1) {
        SetDispMode(kSourceMode);
        if (ChgViewSource(name.c_str(), line)) {
            TagJump_toEdit(name.c_str(), m_nInitLine);
        } else {
            // A file that cannot be shown is not edited either: the view falls back to disassembly
            // at the program counter.
            SetDispMode(kDisasmMode);
            OnOptionViewPC();
        }
    } else {
        SetDispMode(kSourceMode);
        if (!name.empty()) ChgViewSource(name.c_str(), line);
        else OnOptionViewPC();
    }
    // The name serves one view. Left in place, it would open the same file in the next view made
    // without one.
    m_szInitFilename[0] = '\0';
    SetHScrollRange(256);
    SetVScrollBar();
}

int CSrcView::IsEditMode() const { return edit_ ? 1 : 0; }



// The editor's file comes first. Disassembly belongs to no file and gives an empty path.
std::string CSrcView::GetDispFilePath() const {
    if (edit_) return edit_->GetFilePath();
    if (model_->displayMode() == kDisasmMode) return {};
    return model_->file().GetFilePath();
}


long CSrcView::ChgViewSource(const char* name, long top) {
    const long shown = model_->ChgViewSource(name, std::int32_t(top));
    // When the file cannot be shown the result is 0 and layout, scroll bar and picture are left
    // alone. ChgViewMix and ChgViewAddr refresh in either case.
    if (shown) {
        applyLayout();
        SetVScrollBar();
        viewport()->update();
    }
    return shown;
}

long CSrcView::ChgViewMix(const char* name, long top) {
    const long shown = model_->ChgViewMix(name, std::int32_t(top));
    applyLayout();
    SetVScrollBar();
    viewport()->update();
    return shown;
}

long CSrcView::ChgViewAddr(unsigned long address) {
    const long shown = model_->ChgViewAddr(std::uint32_t(address));
    applyLayout();
    SetVScrollBar();
    viewport()->update();
    return shown;
}

void CSrcView::ChgViewPC(unsigned long pc) {
    model_->ChgViewPC(std::uint32_t(pc));
    applyLayout();
    SetVScrollBar();
    viewport()->update();
}

void CSrcView::OnOptionViewPC() {
    // The counter is read anew, since the model's value may date from an earlier stop.
    model_->readPc();
    ChgViewPC(model_->pc());
}

// The bar, the keys and the wheel meet here. The model decides where the top ends up, and
// SetVScrollBar then puts the bar at that place.
void CSrcView::OnVScroll(int code, int position) {
    model_->VScroll(code, position);
    SetVScrollBar();
    viewport()->update();
}

// Fills the buffer of the current mode again with the top kept. Source mode needs nothing, as
// OnDrawSrc takes its lines from the file in memory.
void CSrcView::Refill() {
    if (model_->displayMode() == kMixMode) model_->RebuildMix();
    else if (model_->displayMode() == kDisasmMode) model_->ChgViewAddr(model_->topAddress());
}

bool CSrcView::loading() const {
    const auto& core = Core();
    return core.LOAD_IsLoading && core.LOAD_IsLoading() == 1;
}

// Marks and pass counts are left blank while a program is being loaded, and
// the views hear the load's final events (and may be drawn, when a wait
// for the target runs the events) before the load is over: a view drawn
// during a load is drawn again once the load (work below the event loop,
// whatever it was) has returned.
void CSrcView::drawAgainAfterLoad() {
    // Many draws during one load ask for a single repaint. The flag is lowered before that
    // repaint, so a draw that meets another load can ask again.
    if (drawAgainAfterLoad_) return;
    drawAgainAfterLoad_ = true;
    qel::host::whenWorkHasReturned(this, [this] {
        drawAgainAfterLoad_ = false;
        viewport()->update();
    });
}

// The program's run state through the frame's cache; a view given a core
// of its own asks that core.
std::int32_t CSrcView::runState() const {
    // A query that fails gives state 0, which matches neither 260 nor 261.
    std::int32_t state = 0;
    if (!core_) return VQB_Check_run(&state, 0) ? state : 0;
    return core_->IN1_Check_run && core_->IN1_Check_run(&state) ? state : 0;
}

void CSrcView::OnUpdate(CVqbDocView* sender, long hint, void* hintObject) {
    const auto& core = Core();
    // A core that cannot tell about edits counts as having none. Hints that drop or reread source
    // return early while any edit is open.
    const bool noEdits =
        !core.SRCINFO_Edit_IsNotExistedEditMode || core.SRCINFO_Edit_IsNotExistedEditMode() == 1;
    auto& m = *model_;
    switch (hint) {
    case 1002: case 1003: case 1004: case 1005: case 1006:
        if (!noEdits) return;
        // The caches and buffers go before Refill, which would otherwise build on what was read
        // before the event.
        m.ClearCoverageCache();
        m.selectedAddressValid = false;
        m.mix().Clear();
        m.disasm().Clear();
        Refill();
        m.readPc();
        RefreshTip();
        viewport()->update();
        return;
    case 1008:
        m.readPc();
        viewport()->update();
        return;
    case 1009: case 1011: case 1012: case 1021: {
        // The disassembly is read again only in run state 261; the tip is refreshed in any state.
        if (runState() == 261) {
            m.disasm().Clear();
            Refill();
            SetVScrollBar();
            viewport()->update();
        }
        RefreshTip();
        return;
    }
    case 1010: case 1309:
        if (!noEdits) return;
        m.disasm().Clear();
        m.mix().Clear();
        m.lineToAddr().Reset();
        if (m.displayMode() != kDisasmMode && !m.file().GetFilePath().empty()) {
            // A copy, because a failed read clears the file's own name, and the name is needed
            // again below.
            const std::string name = m.file().GetFilename();
            m.ForgetUnreadable();
            if (m.file().ReadFile(name)) {
                m.lineToAddr().SetFile(name, m.file().GetFileMaxLine());
            } else if (CSrcWnd* f = frame(); f && f->m_bCloseOnMissingFile) {
                // Closing is left to the event loop, as closing at once could destroy this view
                // while its OnUpdate is still running.
                QMetaObject::invokeMethod(f, &QWidget::close, Qt::QueuedConnection);
                return;
            }
            // A window that stays (the program window) shows what is left
            // now, not its picture of the file that went.
        }
        Refill();
        viewport()->update();
        return;
    case 1103:
        // The cache goes even when coverage is not displayed, so that turning it on later does not
        // show old results.
        m.ClearCoverageCache();
        if (m.coverageDisplay) viewport()->update();
        return;
    case 1013: case 1027: case 1033: case 1313: case 1205:
        viewport()->update();
        return;
    case 1207:  // save all
        // The modified flag is lowered only when the save worked; after a failure the text still
        // counts as changed.
        if (edit_ && edit_->document()->isModified() && EditSave(edit_->GetFilePath().c_str())) SetEditModifiedFlag(0);
        return;
    case 1201: {  // tab
        // Starts from the present width, so a core without this function changes nothing.
        std::int32_t tab = m.tabWidth();
        if (core.ENV_Read_Tab) core.ENV_Read_Tab(&tab);
        if (tab != m.tabWidth()) {
            m.setTabWidth(tab);
            // Tabs are expanded in source lines, so a view of disassembly alone need not be drawn
            // again.
            if (m.displayMode() != kDisasmMode) viewport()->update();
        }
        RefreshTip();
        if (edit_) edit_->SetTabStops(m.tabWidth());
        return;
    }
    case 1200:  // font
        CVqbView::OnUpdate(sender, hint, hintObject);
        if (edit_) edit_->SetFont(qel::host::fontFromDescription(FontDescription()));
        layoutEditCtrl();
        return;
    default:
        CVqbView::OnUpdate(sender, hint, hintObject);
    }
}

void CSrcView::OnSize(unsigned type, int cx, int cy) {
    CVqbView::OnSize(type, cx, cy);
    if (!model_) return;
    if (edit_) {
        layoutEditCtrl();
        return;
    }
    // One row goes to the header: 20 rows ask for 19 instructions, as many as OnDrawDisAsm fills.
    if (model_->displayMode() == kDisasmMode) model_->CreateDisAsm(int(GetLineMax()) - 1);
    else if (model_->displayMode() == kMixMode) model_->RebuildMix();
    SetVScrollBar();
}

void CSrcView::showEvent(QShowEvent* event) {
    CVqbView::showEvent(event);
    // Runs the size handling once more on showing, so that the buffers and the bar fit the
    // viewport as it is now.
    OnSize(0, viewport()->width(), viewport()->height());
}

// The width is a minimum: with six digits 0x12AB becomes 0012AB, while a longer address is written
// in full.
QString CSrcView::addressText(std::uint32_t address) const {
    return QString("%1").arg(address, addressDigits_, 16, QLatin1Char('0')).toUpper();
}

// Empty text goes out as one blank, so a row without content still passes through the cell with
// its colours set.
void CSrcView::drawCell(QPainter* painter, int id, int row, const QString& text,
                        const ColorPair& colors) {
    painter->setBackground(qel::host::colourFromRef(colors.background));
    painter->setPen(qel::host::colourFromRef(colors.text));
    TextOutA(id, painter, row, text.isEmpty() ? QStringLiteral(" ") : text);
}

void CSrcView::drawTextCell(QPainter* painter, int row, const std::string& bytes, const ColorPair& colors) {
    painter->setBackground(qel::host::colourFromRef(colors.background));
    painter->setPen(qel::host::colourFromRef(colors.text));
    // The text column is the one that scrolls sideways, hence another output call than in
    // drawCell. It takes the raw bytes, not a QString.
    ScrollTextOut(kColText, painter, row, bytes.empty() ? std::string_view(" ") : std::string_view(bytes));
}

void CSrcView::draw3D(QPainter* painter, int id, int row, const QString& text, unsigned alignment) {
    Draw3DTextOut(id, painter, row, text.isEmpty() ? QStringLiteral(" ") : text, 0, alignment);
}

// The text column's header: its name, or why the file shown could not be
// read again, which the lines below it still show as read before.
QString CSrcView::textHeader(const char* name) const {
    const std::string& unreadable = model_->Unreadable();
    return unreadable.empty() ? QString::fromLatin1(name) : QString::fromLocal8Bit(unreadable);
}

void CSrcView::OnDraw(QPainter* painter) {
    if (edit_) return;
    // Drawing goes on during a load with what is there now; the request only adds a later repaint.
    if (loading()) drawAgainAfterLoad();
    CalcFont();
    SelectFont(painter);
    switch (model_->displayMode()) {
    case kSourceMode: OnDrawSrc(painter); break;
    case kMixMode: OnDrawMix(painter); break;
    default: OnDrawDisAsm(painter); break;
    }
    ReleaseFont(painter);
    // Comes last, so that the rows do not paint over it.
    DrawDragStartRect(painter);
}

void CSrcView::OnDrawSrc(QPainter* painter) {
    auto& m = *model_;
    // Emptied first, because invertSelection sets it only when the selected line is in view.
    selectionRect_ = QRect();
    draw3D(painter, kColLine, 0, "Line", kLeft);
    draw3D(painter, kColAddress, 0, "Address", kLeft);
    draw3D(painter, kColBreak, 0, "BRK", kCentre);
    draw3D(painter, kColPass, 0, "PASS", kCentre);
    draw3D(painter, kColText, 0, textHeader("Source"), kLeft);
    const int rows = int(GetLineMax());
    const auto& colors = m.colors();
    for (int r = 1; r <= rows; ++r) {
        const std::int32_t n = m.topLine() + r - 1;
        QString line, address, mark, pass;
        std::string text;
        ColorPair pair{colors.m_ColorText, colors.m_BkColorText};
        if (r < rows && n >= 1 && n <= m.file().GetFileMaxLine()) {
            line = QString("%1").arg(n, 5, 10, QLatin1Char('0'));
            // The block with this line is asked for before GetAddr looks the line up.
            m.lineToAddr().LoadBlock(m.file().GetFilename().c_str(), n);
            std::uint32_t a = 0;
            // Sixteen bits are enough for a line number, as CSrcFile refuses files of more than
            // 65000 lines. A line without an address keeps its text and leaves the address, mark
            // and pass cells blank.
            if (m.lineToAddr().GetAddr(std::uint16_t(n), &a) == 1) {
                address = addressText(a);
                mark = QString::fromStdString(m.BreakMark(a));
                pass = QString::fromStdString(m.PassText(a));
            }
            text = m.file().GetLine(n);
            SetSrcColor(pair, n);
        }
        draw3D(painter, kColLine, r, line, kLeft);
        draw3D(painter, kColAddress, r, address, kLeft);
        draw3D(painter, kColBreak, r, mark, kCentre);
        draw3D(painter, kColPass, r, pass, kRight);
        drawTextCell(painter, r, text, pair);
        // Must follow the text cell, since the inversion works on the pixels already there.
        if (n == m.selectionLine && r < rows) invertSelection(painter, r);
    }
}

// The selected characters of the selection line, inverted within the text
// cell.
void CSrcView::invertSelection(QPainter* painter, int row) {
    const auto& m = *model_;
    QRect cell;
    if (!GetRectColumn(kColText, row, cell) || !IsDisp(kColText)) return;
    const qel::host::TextGrid grid = ScrolledGrid(kColText);
    const int left = std::max(cell.left(), qRound(grid.xOf(m.selectionColumn)));
    // right() of a QRect is the last pixel inside, so the limit is one more: a cell from 100 with
    // width 200 has right() 299 and ends at 300.
    const int right = std::max(cell.left(), std::min(cell.right() + 1, qRound(grid.xOf(m.selectionColumn + m.selectionLength))));
    // A selection scrolled out of the cell, or an empty one, leaves nothing to invert.
    if (right <= left) return;
    selectionRect_ = QRect(left, cell.top(), right - left, cell.height());
    painter->save();
    // This mode flips the pixels beneath and ignores the fill colour, so the characters stay
    // legible in reverse. The restore below puts the former mode back for the next rows.
    painter->setCompositionMode(QPainter::RasterOp_NotDestination);
    painter->fillRect(selectionRect_, Qt::black);
    painter->restore();
}

void CSrcView::OnDrawMix(QPainter* painter) {
    auto& m = *model_;
    draw3D(painter, kColLine, 0, "Line", kLeft);
    draw3D(painter, kColAddress, 0, "Address", kLeft);
    draw3D(painter, kColBreak, 0, "BRK", kCentre);
    draw3D(painter, kColPass, 0, "PASS", kCentre);
    draw3D(painter, kColCode, 0, "Objcode", kLeft);
    draw3D(painter, kColLabel, 0, "Label", kLeft);
    draw3D(painter, kColText, 0, textHeader("Source/Mnemonic"), kLeft);
    std::int32_t p0 = 0;
    // The model's top is a source line, while rows count positions in the mixed buffer, where
    // instructions stand between the lines. If the line is not found the drawing starts at
    // position 0.
    m.mix().LineToBuffPos(std::uint32_t(m.topLine()), &p0);
    const int rows = int(GetLineMax());
    const auto& colors = m.colors();
    for (int r = 1; r <= rows; ++r) {
        const std::int32_t p = p0 + r - 1;
        QString line, address, mark, pass, code, label;
        std::string text;
        ColorPair pair{colors.m_ColorText, colors.m_BkColorText};
        std::uint32_t n = 0;
        // Fails past the end of the buffer, which leaves the row blank in the ordinary colours.
        if (r < rows && m.mix().BuffPosToLine(p, &n)) {
            std::uint32_t a = 0;
            if (n != 0) {
                line = QString("%1").arg(n, 5, 10, QLatin1Char('0'));
            } else if (m.mix().BuffPosToAddr(p, &a)) {
                address = addressText(a);
                mark = QString::fromStdString(m.BreakMark(a));
                pass = QString::fromStdString(m.PassText(a));
                code = QString::fromStdString(m.mix().GetCode(p));
                label = QString::fromStdString(m.mix().GetLabel(p));
            }
            text = m.mix().GetText(p);
            SetMixColor(pair, n, a);
        }
        draw3D(painter, kColLine, r, line, kLeft);
        draw3D(painter, kColAddress, r, address, kLeft);
        draw3D(painter, kColBreak, r, mark, kCentre);
        draw3D(painter, kColPass, r, pass, kRight);
        drawCell(painter, kColCode, r, code, pair);
        drawCell(painter, kColLabel, r, label, pair);
        drawTextCell(painter, r, text, pair);
    }
}

void CSrcView::OnDrawDisAsm(QPainter* painter) {
    auto& m = *model_;
    draw3D(painter, kColAddress, 0, "Address", kLeft);
    draw3D(painter, kColBreak, 0, "BRK", kCentre);
    draw3D(painter, kColCode, 0, "Objcode", kLeft);
    draw3D(painter, kColPass, 0, "PASS", kCentre);
    draw3D(painter, kColLabel, 0, "Label", kLeft);
    draw3D(painter, kColText, 0, "Mnemonic", kLeft);
    std::int32_t p0 = 0;
    // A top address that is not in the buffer shows the buffer from its start.
    if (!m.disasm().AddrToBuffPos(m.topAddress(), &p0)) p0 = 0;
    const int rows = int(GetLineMax());
    const auto& colors = m.colors();
    for (int r = 1; r <= rows; ++r) {
        const std::int32_t p = p0 + r - 1;
        QString address, mark, pass;
        ColorPair pair{colors.m_ColorText, colors.m_BkColorText};
        QString code, label;
        std::string mnemonic;
        std::uint32_t a = 0;
        // The partly shown last row stays empty, as in the other modes.
        if (r < rows && m.disasm().BuffPosToAddr(p, &a)) {
            address = addressText(a);
            mark = QString::fromStdString(m.BreakMark(a));
            pass = QString::fromStdString(m.PassText(a));
            code = QString::fromStdString(m.disasm().GetCode(p));
            label = QString::fromStdString(m.disasm().GetLabel(p));
            mnemonic = m.disasm().GetMnemonic(p);
            SetDisAsmColor(pair, a);
        }
        draw3D(painter, kColAddress, r, address, kLeft);
        draw3D(painter, kColBreak, r, mark, kCentre);
        draw3D(painter, kColPass, r, pass, kRight);
        drawCell(painter, kColCode, r, code, pair);
        drawCell(painter, kColLabel, r, label, pair);
        drawTextCell(painter, r, mnemonic, pair);
    }
}

void CSrcView::keyPressEvent(QKeyEvent* event) {
    // Asked first, so that the platform's own shortcut for finding reaches the command and not the
    // scrolling.
    if (event->matches(QKeySequence::Find)) {
        OnCommand(qel::srcwin::cmd::kFind);
        return;
    }
    int code = -1;
    switch (event->key()) {
    case Qt::Key_PageUp: code = 2; break;
    case Qt::Key_PageDown: code = 3; break;
    case Qt::Key_End: code = 7; break;
    case Qt::Key_Home: code = 6; break;
    case Qt::Key_Up: code = 0; break;
    case Qt::Key_Down: code = 1; break;
    // Other keys go to the base class, and the return keeps them from reaching OnVScroll with code
    // -1.
    default: CVqbView::keyPressEvent(event); return;
    }
    OnVScroll(code, 0);
}

void CSrcView::wheelEvent(QWheelEvent* event) {
    // A usual wheel notch is 120 units, which makes three lines; a positive delta scrolls up.
    const int steps = event->angleDelta().y() / 40;
    for (int i = 0; i < std::abs(steps); ++i) OnVScroll(steps > 0 ? 0 : 1, 0);
    event->accept();
}
