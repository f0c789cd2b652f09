/*
 * Connects the dump window's Qt widgets to a DumpViewModel that holds the address, layout and
 * bytes. Commands, scroll bars and resizing call the model first; when it reports a change, the
 * bars are set from its values and the viewport is repainted. OnInitialUpdate loads the saved
 * settings, lets the model open, and only then sets the flags that allow sizing, updates and
 * saving. While the frame is minimised, update hints are not passed to the model, and restoring it
 * re-reads the bytes instead.
 */
#include "host/datawin/dump/dump_view.h"

#include "host/datawin/dialogs/disp_address_dlg.h"
#include "host/datawin/dialogs/scroll_area_dlg.h"
#include "host/datawin/dump/dump_wnd.h"
#include "host/datawin/posted_call.h"
#include "host/datawin/window_settings.h"
#include "host/frame/app/core_functions.h"
#include "host/frame/app/vqb_core_app.h"
#include "host/frame/profile/profile_functions.h"
#include "host/frame/views/font_description.h"
#include "host/frame/views/vqb_core_wnd.h"

#include <QApplication>
#include <QMenu>
#include <QScrollBar>

#include <algorithm>

using qel::host::coreFunctions;
using qel::host::DumpViewModel;
namespace dump_cmd = qel::host::dump_command;

namespace {

// One list shared by the dump views and built on first use. Only CDumpView objects are added to
// it, which is what the static_cast in Current() relies on.
qel::host::OpenViews& openDumpViews() {
    static qel::host::OpenViews views;
    return views;
}

// Read once for each view, at construction, so a changed profile entry affects views made later. A
// missing entry counts as high byte first.
bool kanjiHighFirst() { return AfxGetProfileInt("KANJI", "BIGENDIAN", 1, nullptr) != 0; }

}  // namespace

CDumpView::CDumpView(QWidget* parent)
    : CCoreView(parent), skipped_(qel::host::postedTo(this), [this] {
          // Setting the window again reads all of its lines.
          if (initialised_) RunSize();
          else model_->Refill();
          viewport()->update();
      }) {
    // The model is made here, after skipped_ has been constructed with a callback that uses
    // model_; that callback must not run before this line.
    model_ = std::make_unique<DumpViewModel>(coreFunctions(), qel::host::standardDialogErrors(), kanjiHighFirst());
    // Lets skipped_ hold back the model's reads while the target is busy; the callback given to it
    // above makes up for them later.
    model_->setReadGate([this] { return skipped_.mayRead(); });
    model_->setExplicitEval(
        reinterpret_cast<DumpViewModel::ExplicitEval>(qel::host::findCoreEntryPoint("EXP_Eval_Express")));
    openDumpViews().add(this);
    setFocusPolicy(Qt::StrongFocus);
    selectTimer_.setInterval(100);
    connect(&selectTimer_, &QTimer::timeout, this, &CDumpView::OnSelectTimer);
    // Without tracking, dragging the vertical thumb leaves the bar's value alone until release, so
    // the target is not read for each position passed. The horizontal bar keeps tracking, as it
    // moves over the columns of a line.
    verticalScrollBar()->setTracking(false);
    connect(verticalScrollBar(), &QScrollBar::actionTriggered, this, &CDumpView::OnVerticalAction);
    connect(horizontalScrollBar(), &QScrollBar::actionTriggered, this, &CDumpView::OnHorizontalAction);
    ApplyFont(qel::host::globalDisplayFont());
}

CDumpView::~CDumpView() {
    // Saving needs the model and the font, so it happens here in the body, before the members are
    // destroyed. If the frame's closing has already saved, this does nothing.
    SaveOnClose();
    openDumpViews().remove(this);
}

CDumpView* CDumpView::Current() { return static_cast<CDumpView*>(openDumpViews().current()); }

void CDumpView::focusInEvent(QFocusEvent* event) {
    openDumpViews().activated(this);
    CCoreView::focusInEvent(event);
}

// ---- opening and closing -------------------------------------------------

int CDumpView::LoadInformation(const QString& section, const QString& key) {
    const std::string s = section.toStdString();
    model_->LoadView(AfxGetProfileString(s.c_str(), (key + QStringLiteral("View")).toStdString().c_str(), ""));
    // Starts from the font in use, so whatever readWindowFont leaves alone keeps its present
    // value.
    qel::FontDescription font = fontDescription_;
    qel::host::readWindowFont(section, key, font);
    ApplyFont(font);
    return 1;
}

int CDumpView::SaveInformation(const QString& section, const QString& key) {
    const std::string s = section.toStdString();
    AfxWriteProfileString(s.c_str(), (key + QStringLiteral("View")).toStdString().c_str(), model_->SaveView().c_str(),
                          nullptr);
    qel::host::writeWindowFont(section, key, fontDescription_);
    return 1;
}

void CDumpView::OnInitialUpdate() {
    CCoreView::OnInitialUpdate();
    CVqbCoreWnd* frame = Frame();
    qel::host::openingSection(frame, QStringLiteral("DumpWindow"), section_, key_);
    // The saved view has to be in the model before Open, and the saved font has to be applied
    // before RunSize counts lines and columns.
    LoadInformation(section_, key_);
    const bool ctrl = QGuiApplication::queryKeyboardModifiers() & Qt::ControlModifier;
    const bool made = model_->Open(ctrl, [this](std::uint32_t address, int length) {
        return qel::host::askOpeningAddress(this, model_->errors(), address, length);
    });
    if (!made) {
        // Nothing to show: the window is not made.
        saved_ = true;
        // The frame encloses this view and deletes it too, so no member may be touched after this
        // line.
        if (frame) delete frame;
        return;
    }
    opened_ = true;
    creationTop_ = model_->top();
    // RunSize returns early until this is set, so resize events that arrive during opening do not
    // reach the model.
    initialised_ = true;
    if (auto* dump = qobject_cast<CDumpWnd*>(frame)) dump->ConnectView(this);
    openDumpViews().placed(this, frame);
    if (!Minimised()) {
        RunSize();
        viewport()->update();
    }
    // Named at once: a window behind others, or minimised, is not painted,
    // and its title is what the Window menu lists.
    UpdateCaption();
    if (frame) frame->raise();
}

void CDumpView::SaveOnClose() {
    // Reached both from the frame's closing and from the destructor; saved_ lets the first one
    // write. A view whose opening was refused has opened_ false and writes nothing.
    if (saved_ || !opened_) return;
    saved_ = true;
    qel::host::forEachClosingSection(this, QStringLiteral("DumpWindow"),
                                     [this](const QString& section, const QString& key) { SaveInformation(section, key); });
}

bool CDumpView::eventFilter(QObject* watched, QEvent* event) {
    switch (qel::host::frameEvent(this, watched, event)) {
        case qel::host::FrameEvent::Closing: SaveOnClose(); break;
        case qel::host::FrameEvent::Restored: QueryOpen(); break;
        case qel::host::FrameEvent::None: break;
    }
    return CCoreView::eventFilter(watched, event);
}

void CDumpView::QueryOpen() {
    // OnUpdate leaves the model alone while the frame is minimised, so the bytes may be stale by
    // now. If the refill fails, the old ones are shown again.
    model_->window().Refill();
    viewport()->update();
}

// ---- font and size ---------------------------------------------------------

void CDumpView::ApplyFont(const qel::FontDescription& description) {
    fontDescription_ = description;
    font_ = qel::host::fontFromDescription(description);
    const qel::host::CellMetrics metrics = qel::host::cellMetrics(font_);
    charWidth_ = metrics.charWidth;
    lineHeight_ = metrics.lineHeight;
}

void CDumpView::OnFont() {
    if (const auto choice = qel::host::chooseWindowFont(this, fontDescription_)) {
        ApplyFont(choice->font);
        RunSize();
        viewport()->update();
    }
}

// Whole lines only: a viewport 270 pixels high with 16-pixel lines gives 16, and the 14 pixels
// left over do not count. The cell sizes are divisors here, so ApplyFont must not leave them at
// zero.
int CDumpView::ClientLines() const { return viewport()->height() / lineHeight_; }
int CDumpView::ClientColumns() const { return viewport()->width() / charWidth_; }

QSize CDumpView::sizeHint() const {
    // Wide enough for a full line without horizontal scrolling: bytes in hex take 92 characters,
    // or 736 pixels at 8 pixels each, plus the frame and the vertical bar.
    const int width = model_->layout().lineWidth * charWidth_;
    return QSize(width + 2 * frameWidth() + verticalScrollBar()->sizeHint().width(),
                 17 * lineHeight_ + 2 * frameWidth() + horizontalScrollBar()->sizeHint().height());
}

void CDumpView::RunSize() {
    if (!initialised_) return;
    if (model_->Resize(ClientLines(), ClientColumns(), vqbApp().IsInitial() != 0)) UpdateBars();
}

void CDumpView::resizeEvent(QResizeEvent* event) {
    CCoreView::resizeEvent(event);
    RunSize();
}

void CDumpView::UpdateBars() {
    // Setting a range or value makes Qt call scrollContentsBy. The flag makes that call return at
    // once; otherwise a half-updated bar would be taken for a scroll by the user and sent back to
    // the model.
    syncingBars_ = true;
    const DumpViewModel::Bar bar = model_->verticalBar();
    verticalScrollBar()->setRange(0, bar.range);
    verticalScrollBar()->setPageStep(std::max(model_->visibleLines(), 1));
    verticalScrollBar()->setValue(bar.position);
    horizontalScrollBar()->setRange(0, model_->horizontalMaximum());
    horizontalScrollBar()->setPageStep(std::max(ClientColumns(), 1));
    horizontalScrollBar()->setValue(model_->horizontal());
    setHorizontalScrollBarPolicy(model_->horizontalMaximum() == 0 ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
    syncingBars_ = false;
}

void CDumpView::scrollContentsBy(int, int) {
    // The bars' values are the model's; the model moves them.
    if (syncingBars_) return;
    // Comparing with the model's position filters out changes the model already knows. A vertical
    // thumb still held down is left until it is let go.
    if (!verticalScrollBar()->isSliderDown() && verticalScrollBar()->value() != model_->verticalBar().position)
        ScrollVertical(DumpViewModel::Scroll::Thumb, verticalScrollBar()->value());
    if (horizontalScrollBar()->value() != model_->horizontal())
        ScrollHorizontal(DumpViewModel::Scroll::Thumb, horizontalScrollBar()->value());
}

void CDumpView::OnVerticalAction(int action) {
    const auto how = qel::host::scrollOfBarAction(action);
    if (!how) return;
    ScrollVertical(*how);
    // Qt emits actionTriggered after moving the slider position but before taking it over as the
    // value. Putting the model's position there replaces Qt's own step, so the bar ends where the
    // model stopped.
    verticalScrollBar()->setSliderPosition(model_->verticalBar().position);
}

void CDumpView::OnHorizontalAction(int action) {
    const auto how = qel::host::scrollOfBarAction(action);
    if (!how) return;
    ScrollHorizontal(*how);
    horizontalScrollBar()->setSliderPosition(model_->horizontal());
}

void CDumpView::ScrollVertical(DumpViewModel::Scroll how, int thumb) {
    if (model_->ScrollVertical(how, thumb) != DumpViewModel::Outcome::Changed) {
        // Even when nothing moved, the bar may stand where the user pushed it, so it is set back
        // to the model's position.
        UpdateBars();
        return;
    }
    UpdateBars();
    // The title row at the top does not change when scrolling vertically, so painting starts one
    // line down.
    viewport()->update(QRect(0, lineHeight_, viewport()->width(), viewport()->height()));
}

void CDumpView::ScrollHorizontal(DumpViewModel::Scroll how, int thumb) {
    if (model_->ScrollHorizontal(how, thumb) == 0) return;
    UpdateBars();
    // The title row shifts sideways together with the data, so here the whole viewport is painted.
    viewport()->update();
}

// ---- commands --------------------------------------------------------------

int CDumpView::ChangeViewAddress(std::uint32_t address) {
    if (!model_->ChangeViewAddress(address)) return 0;
    UpdateBars();
    viewport()->update();
    return 1;
}

int CDumpView::DebugMove(std::uint32_t start, std::uint32_t end, std::uint32_t destination) {
    return model_->DebugMove(start, end, destination);
}

// For changes of unit, radix or code. They can alter the line width, for example from 92
// characters for bytes in hex to 76 for words, and with it the horizontal range; the signal lets
// menus and buttons fetch their check marks again.
void CDumpView::AfterLayoutChange() {
    UpdateBars();
    viewport()->update();
    emit CommandStatesChanged();
}

void CDumpView::OnDisplayAddress() {
    CDispAddressDlg dialog(this);
    dialog.SetErrors(model_->errors());
    if (addressRow_ >= 0) dialog.m_strAddress = QString::fromStdString(model_->addressText(model_->top()));
    if (dialog.DoModal() != QDialog::Accepted) return;
    // A refused address leaves the view where it was, and the model's current error is shown.
    if (!ChangeViewAddress(dialog.m_dwAddress)) model_->errors().current();
}

void CDumpView::OnScrollArea() {
    CScrollAreaDlg dialog(model_->areaStart(), model_->areaEnd(), this);
    dialog.SetErrors(model_->errors());
    if (dialog.DoModal() != QDialog::Accepted) return;
    if (model_->SetScrollArea(dialog.m_dwStartAddress, dialog.m_dwEndAddress, ClientLines())) {
        UpdateBars();
        viewport()->update();
    }
}

void CDumpView::OnCommand(std::uint32_t id) {
    switch (id) {
        case dump_cmd::kFont: OnFont(); break;
        case dump_cmd::kScrollArea: OnScrollArea(); break;
        case dump_cmd::kAddress: OnDisplayAddress(); break;
        case dump_cmd::kLength:
            if (model_->CycleLength()) AfterLayoutChange();
            break;
        case dump_cmd::kByte:
        case dump_cmd::kWord:
        case dump_cmd::kLword:
            if (model_->SetDataLength(id)) AfterLayoutChange();
            break;
        case dump_cmd::kRadix:
            if (model_->ToggleRadix()) AfterLayoutChange();
            break;
        case dump_cmd::kDec:
        case dump_cmd::kHex:
            if (model_->SetRadix(id)) AfterLayoutChange();
            break;
        case dump_cmd::kAscii:
        case dump_cmd::kSjis:
        case dump_cmd::kJis:
            if (model_->SetCode(id)) AfterLayoutChange();
            break;
        case dump_cmd::kRefresh:
            if (model_->Refresh()) viewport()->update();
            break;
        case dump_cmd::kSet: OnSet(); break;
        case dump_cmd::kFill: OnFill(); break;
        case dump_cmd::kMove: OnMove(); break;
        case dump_cmd::kCache:
            // There is no result to test, so the repaint is unconditional: switching the cache off
            // re-reads the window, and the bytes may differ.
            model_->ToggleCache();
            viewport()->update();
            emit CommandStatesChanged();
            break;
        default: break;
    }
}

CDumpView::CommandState CDumpView::UpdateCommand(std::uint32_t id) const {
    CommandState state;
    switch (id) {
        case dump_cmd::kByte: state.checked = model_->lengthCommand() == id; state.text = QStringLiteral("&Byte"); break;
        case dump_cmd::kWord:
        case dump_cmd::kLword: {
            // The name comes from the target for 2 or 4 bytes. An empty one means it has no such
            // unit, so the command is disabled and cannot appear checked.
            state.text = QString::fromStdString(model_->unitName(id == dump_cmd::kWord ? 2 : 4));
            state.enabled = !state.text.isEmpty();
            state.checked = state.enabled && model_->lengthCommand() == id;
            break;
        }
        case dump_cmd::kDec:
        case dump_cmd::kHex: state.checked = model_->radixCommand() == id; break;
        case dump_cmd::kAscii: state.checked = model_->codeCommand() == id; break;
        case dump_cmd::kSjis:
        case dump_cmd::kJis:
            state.enabled = model_->IsJapanese() != 0;
            state.checked = state.enabled && model_->codeCommand() == id;
            break;
        case dump_cmd::kCache: state.checked = model_->window().GetCacheMode() == 1; break;
        default: break;
    }
    return state;
}

// ---- events ----------------------------------------------------------------

void CDumpView::OnUpdate(CVqbDocView*, long hint, void*) {
    if (!opened_) return;
    // A program loaded names the address anew, also in a minimised window.
    if (hint == qel::host::kProgramLoadedHint) {
        // titledAddress_ is 64 bits wide, so -1 differs from every 32-bit address, 0xFFFFFFFF
        // included. This gets UpdateCaption past its comparison although the top address has not
        // moved, and the new program's symbol is looked up.
        titledAddress_ = -1;
        UpdateCaption();
    }
    // Tested after the caption, which has to stay right for a minimised window too; the bytes wait
    // for QueryOpen.
    if (Minimised()) return;
    switch (model_->OnUpdate(hint)) {
        case DumpViewModel::Reaction::Repaint: viewport()->update(); break;
        case DumpViewModel::Reaction::Font:
            ApplyFont(qel::host::globalDisplayFont());
            RunSize();
            viewport()->update();
            break;
        case DumpViewModel::Reaction::None: break;
    }
}

void CDumpView::UpdateCaption() {
    if (titledAddress_ == model_->top()) return;
    const auto& core = coreFunctions();
    // Symbols are not looked up during a load. titledAddress_ stays unchanged, so a later call
    // tries again.
    if (core.LOAD_IsLoading && core.LOAD_IsLoading()) return;
    CVqbCoreWnd* frame = Frame();
    if (!frame) return;
    const char* name = core.LOAD_ValToSym ? core.LOAD_ValToSym(0, model_->top()) : nullptr;
    // A null or empty symbol name falls back to the address as text.
    const QString shown = name && *name ? QString::fromLocal8Bit(name) : QString::fromStdString(model_->addressText(model_->top()));
    frame->setWindowTitle(QStringLiteral("%1 [%2]").arg(CDumpWnd::kTitle, shown));
    titledAddress_ = model_->top();
}
