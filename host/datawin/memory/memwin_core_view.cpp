/*
 * Draws the memory window and passes its scroll bar, commands, font and frame events on to a
 * MemoryViewModel, which holds the addresses, the bytes and the selection. OnInitialUpdate loads
 * the saved settings, has the model open at an address and then sets opened_ and initialised_;
 * until then resizes and updates are ignored and nothing is saved. A change usually runs through a
 * model call, then UpdateBar, then a repaint that fetches the texts from the model line by line.
 * The settings are written once, when the frame closes or in the destructor, whichever comes
 * first.
 */
#include "host/datawin/memory/memwin_core_view.h"

#include "host/datawin/dialogs/disp_address_dlg.h"
#include "host/datawin/dialogs/scroll_area_dlg.h"
#include "host/datawin/memory/mem_wnd.h"
#include "host/datawin/posted_call.h"
#include "host/datawin/window_settings.h"
#include "host/frame/app/core_functions.h"
#include "host/frame/app/run_state.h"
#include "host/frame/app/vqb_core_app.h"
#include "host/frame/controls/draw_3d.h"
#include "host/frame/profile/profile_functions.h"
#include "host/frame/views/font_description.h"
#include "host/frame/views/vqb_core_wnd.h"
#include "platform/system/code_page.h"

#include <QApplication>
#include <QFontMetrics>
#include <QPainter>
#include <QScreen>
#include <QScrollBar>

#include <algorithm>
#include <vector>

using qel::host::coreFunctions;
using qel::host::MemoryViewModel;
namespace mem_cmd = qel::host::memory_command;

namespace {

// One list for the memory windows, built at its first use. Views enter it in the constructor and
// leave it in the destructor.
qel::host::OpenViews& openMemoryViews() {
    static qel::host::OpenViews views;
    return views;
}

int screenWidth() {
    // Without a screen 1024 stands in. The width only decides whether a saved column border is
    // taken over.
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry().width() : 1024;
}

}  // namespace

// The callback given to skipped_ uses model_, which is made in the body below, so it must not run
// before that. It reads registers and lines again and repaints.
CMemwinCoreView::CMemwinCoreView(QWidget* parent)
    : CCoreView(parent), skipped_(qel::host::postedTo(this), [this] {
          model_->ReadAgain();
          Changed();
      }) {
    model_ = std::make_unique<MemoryViewModel>(coreFunctions(), qel::host::standardDialogErrors(),
                                               AfxGetProfileInt("KANJI", "BIGENDIAN", 1, nullptr) != 0);
    // The model asks here before it reads the target. When the answer is no it puts the read off,
    // and the callback above catches up.
    model_->setReadGate([this] { return skipped_.mayRead(); });
    model_->setExplicitEval(reinterpret_cast<qel::host::ExplicitEval>(qel::host::findCoreEntryPoint("EXP_Eval_Express")));
    std::int32_t state = 0;
    // If the state cannot be had, the model keeps its default, stopped, and shows the register
    // marks.
    if (VQB_Check_run(&state, 0)) model_->setStopped(state != 260);
    openMemoryViews().add(this);
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setMouseTracking(true);
    selectTimer_.setInterval(100);
    connect(&selectTimer_, &QTimer::timeout, this, &CMemwinCoreView::OnSelectTimer);
    // Without tracking the bar's value changes only when the thumb is let go, so a drag reads the
    // target once and not at each step.
    verticalScrollBar()->setTracking(false);
    connect(verticalScrollBar(), &QScrollBar::actionTriggered, this, &CMemwinCoreView::OnVerticalAction);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Needs model_, whose border it looks at. That is still 0 here, so nothing is scaled.
    ApplyFont(qel::host::globalDisplayFont());
}

CMemwinCoreView::~CMemwinCoreView() {
    // Does nothing when the frame's closing has saved already. It must come in the body, while
    // model_ still exists.
    SaveOnClose();
    openMemoryViews().remove(this);
}

// The cast holds because the list is private to this code and only this class's constructor adds
// to it.
CMemwinCoreView* CMemwinCoreView::Current() { return static_cast<CMemwinCoreView*>(openMemoryViews().current()); }

void CMemwinCoreView::focusInEvent(QFocusEvent* event) {
    openMemoryViews().activated(this);
    CCoreView::focusInEvent(event);
}

// ---- opening and closing -------------------------------------------------

void CMemwinCoreView::OnInitialUpdate() {
    CCoreView::OnInitialUpdate();
    CVqbCoreWnd* frame = Frame();
    // Sets the section and the key prefix under which the font, "View" and "RegFollow" are read
    // below.
    qel::host::openingSection(frame, QStringLiteral("MemoryWindow"), section_, key_);
    const std::string s = section_.toStdString();
    const std::string k = key_.toStdString();
    // The saved font first: the saved border is in its pixels already, and a
    // font change after it would scale it again at every start.
    qel::FontDescription font = fontDescription_;
    qel::host::readWindowFont(section_, key_, font);
    ApplyFont(font);
    model_->LoadView(AfxGetProfileString(s.c_str(), (k + "View").c_str(), ""), screenWidth());
    // Following is taken over only when the windows of the last run reopen.
    if (vqbApp().IsInitial() && vqbApp().IsResume()) {
        // The register rows must be known here, as a row beyond them follows nothing. An
        // unreadable string leaves the model's setting alone.
        if (const auto follow = qel::host::parseRegisterFollow(
                AfxGetProfileString(s.c_str(), (k + "RegFollow").c_str(), ""), model_->registerRows()))
            model_->setFollow(follow->following, follow->row);
    }
    // Asks for the keys as they are now, not as they were at the last event handled.
    const bool ctrl = QGuiApplication::queryKeyboardModifiers() & Qt::ControlModifier;
    const bool made = model_->Open(ctrl, [this](std::uint32_t address, int length) {
        return qel::host::askOpeningAddress(this, model_->errors(), address, length);
    });
    // The person cancelled. saved_ keeps the closing from writing settings for a window that never
    // opened, and no member is touched after the frame is deleted, since the view may go with it.
    if (!made) {
        saved_ = true;
        if (frame) delete frame;
        return;
    }
    // Set before the frame is placed, so that a resize caused by the placing is already handled.
    opened_ = true;
    initialised_ = true;
    if (auto* memory = qobject_cast<CMemWnd*>(frame)) memory->ConnectView(this);
    openMemoryViews().placed(this, frame);
    // The registers come first, as the marks and the following below work with their values.
    model_->ReadRegisters();
    if (!Minimised()) {
        model_->Resize(ClientLines());
        UpdateBar();
        viewport()->update();
    }
    // After the sizing, so that the move to the register reads as many lines as the window shows.
    if (model_->following()) model_->FollowRegister(model_->followRow());
    CMemWnd::AddRegisterItems(*model_);
    // Named at once: a window behind others, or minimised, is not painted,
    // and its title is what the Window menu lists.
    UpdateCaption();
    if (frame) frame->raise();
}

void CMemwinCoreView::SaveOnClose() {
    // Closing the frame and the destructor both come here, and only the first call writes. A view
    // that never opened would overwrite the stored settings with defaults.
    if (saved_ || !opened_) return;
    saved_ = true;
    // The same values go under each section and key handed in, with the suffixes OnInitialUpdate
    // reads.
    qel::host::forEachClosingSection(this, QStringLiteral("MemoryWindow"), [this](const QString& section, const QString& key) {
        const std::string s = section.toStdString();
        const std::string k = key.toStdString();
        qel::host::MemoryViewSettings settings = model_->viewSettings();
        AfxWriteProfileString(s.c_str(), (k + "View").c_str(), qel::host::formatMemoryView(settings).c_str(), nullptr);
        AfxWriteProfileString(s.c_str(), (k + "RegFollow").c_str(),
                              qel::host::formatRegisterFollow({model_->following(), model_->followRow()}).c_str(),
                              nullptr);
        qel::host::writeWindowFont(section, key, fontDescription_);
    });
}

bool CMemwinCoreView::eventFilter(QObject* watched, QEvent* event) {
    // The frame's events are only watched: whatever is done here, the base class decides whether
    // the event goes on.
    switch (qel::host::frameEvent(this, watched, event)) {
        case qel::host::FrameEvent::Closing: SaveOnClose(); break;
        case qel::host::FrameEvent::Restored:
            if (opened_) QueryOpen();
            break;
        case qel::host::FrameEvent::None: break;
    }
    return CCoreView::eventFilter(watched, event);
}

// OnUpdate passes over a minimised window, so its registers and lines can be out of date when it
// is restored. Both are read again here before the repaint.
void CMemwinCoreView::QueryOpen() {
    model_->ReadRegisters();
    model_->Read();
    viewport()->update();
}

// ---- font, size and bar ----------------------------------------------------

void CMemwinCoreView::ApplyFont(const qel::FontDescription& description) {
    // The old width must be kept before it is overwritten, since the border is scaled by it below.
    const int oldWidth = charWidth_;
    fontDescription_ = description;
    font_ = qel::host::fontFromDescription(description);
    const qel::host::CellMetrics metrics = qel::host::cellMetrics(font_);
    charWidth_ = metrics.charWidth;
    lineHeight_ = metrics.lineHeight;
    // The border keeps its place in characters.
    if (model_->borderX() > 0) model_->setBorderX(model_->borderX() / oldWidth * charWidth_);
}

void CMemwinCoreView::OnFont() {
    // Cancelling the font dialog gives no choice and changes nothing. A new font changes the line
    // height, so the lines are counted and read anew.
    if (const auto choice = qel::host::chooseWindowFont(this, fontDescription_)) {
        ApplyFont(choice->font);
        model_->Resize(ClientLines());
        UpdateBar();
        viewport()->update();
    }
}

// Whole lines only, with the heading row counted: 405 pixels at 20 a line give 20.
int CMemwinCoreView::ClientLines() const { return viewport()->height() / lineHeight_; }

int CMemwinCoreView::BorderX() const {
    // The default place leaves ten characters for the labels.
    return model_->borderX() > 0 ? model_->borderX() : AddressWidth() + 10 * charWidth_;
}

int CMemwinCoreView::ClampBorder(int x) const {
    // Leaves at least 3 pixels for the label and the data columns. In a narrow window the upper
    // limit is raised to the lower one, because std::clamp needs them in order: an address width
    // of 70 in a viewport of 60 gives 73 for both.
    return std::clamp(x, AddressWidth() + 3, std::max(viewport()->width() - 3, AddressWidth() + 3));
}

QSize CMemwinCoreView::sizeHint() const {
    // Room for 30 characters of data, and for the heading with 16 lines below it.
    return QSize(BorderX() + 30 * charWidth_ + 2 * frameWidth() + verticalScrollBar()->sizeHint().width(),
                 17 * lineHeight_ + 2 * frameWidth());
}

void CMemwinCoreView::resizeEvent(QResizeEvent* event) {
    CCoreView::resizeEvent(event);
    // Resizes come before OnInitialUpdate too, when the model has no address to read from yet.
    if (!initialised_) return;
    model_->Resize(ClientLines());
    UpdateBar();
}

void CMemwinCoreView::UpdateBar() {
    // Setting the range or the value makes Qt call scrollContentsBy, which would scroll the model
    // again; the flag holds that off. The range goes first, as the bar cuts a value to the range
    // it has.
    syncingBar_ = true;
    const MemoryViewModel::Bar bar = model_->verticalBar();
    verticalScrollBar()->setRange(0, bar.maximum);
    verticalScrollBar()->setPageStep(model_->visibleLines());
    verticalScrollBar()->setValue(bar.position);
    syncingBar_ = false;
}

void CMemwinCoreView::scrollContentsBy(int, int) {
    // Takes up values changed by the person, such as a thumb let go. A value equal to the model's
    // position needs no read.
    if (syncingBar_ || verticalScrollBar()->isSliderDown()) return;
    if (verticalScrollBar()->value() != model_->verticalBar().position)
        ScrollVertical(MemoryViewModel::Scroll::Thumb, verticalScrollBar()->value());
}

void CMemwinCoreView::OnVerticalAction(int action) {
    const auto how = qel::host::scrollOfBarAction(action);
    // An action without a scroll of its own stops here; if it changes the value, scrollContentsBy
    // gets it.
    if (!how) return;
    ScrollVertical(*how);
    // Qt sends this signal before it takes the slider position over as the value. Putting in the
    // model's position replaces Qt's own step, so the bar and the lines agree.
    verticalScrollBar()->setSliderPosition(model_->verticalBar().position);
}

void CMemwinCoreView::ScrollVertical(MemoryViewModel::Scroll how, int thumb) {
    // Not moved (target work under way): the bar goes back to the lines shown.
    if (!model_->ScrollVertical(how, thumb)) return UpdateBar();
    UpdateBar();
    // The heading row does not change with the address, so the repaint starts below it.
    viewport()->update(QRect(0, lineHeight_, viewport()->width(), viewport()->height()));
}

void CMemwinCoreView::Changed() {
    UpdateBar();
    viewport()->update();
    // Tells whoever shows the commands that their states, which UpdateCommand gives, may have
    // changed.
    emit CommandStatesChanged();
}

// ---- commands --------------------------------------------------------------

int CMemwinCoreView::GoToAddress(std::uint32_t address) {
    if (!model_->GoToAddress(address)) return 0;
    Changed();
    return 1;
}

void CMemwinCoreView::OnDisplayAddress() {
    CDispAddressDlg dialog(static_cast<std::int32_t>(model_->top()), this);
    dialog.SetErrors(model_->errors());
    if (dialog.DoModal() != QDialog::Accepted) return;
    // GoToAddress only sets the error when it cannot go there, so it is raised here for the
    // person.
    if (!GoToAddress(dialog.m_dwAddress)) model_->errors().current();
}

void CMemwinCoreView::OnScrollArea() {
    CScrollAreaDlg dialog(model_->areaStart(), model_->areaEnd(), this);
    dialog.SetErrors(model_->errors());
    if (dialog.DoModal() != QDialog::Accepted) return;
    model_->SetScrollArea(dialog.m_dwStartAddress, dialog.m_dwEndAddress);
    Changed();
}

void CMemwinCoreView::OnCommand(std::uint32_t id) {
    // The follow commands are a run of ids, one for each register row, and the distance from the
    // first is the row. Their number depends on the target, so they cannot be cases of the switch.
    if (id >= mem_cmd::kFollowFirst && id < mem_cmd::kFollowFirst + static_cast<std::uint32_t>(model_->registerRows())) {
        if (!model_->enabled(id)) return;
        // Read first, so that the move goes to the register's present value and not to one from
        // the last stop.
        model_->ReadRegisters();
        if (model_->FollowRegister(static_cast<int>(id - mem_cmd::kFollowFirst))) Changed();
        return;
    }
    switch (id) {
        case mem_cmd::kFont: OnFont(); break;
        case mem_cmd::kScrollArea: OnScrollArea(); break;
        case mem_cmd::kAddress: OnDisplayAddress(); break;
        case mem_cmd::kLength:
            if (model_->CycleLength()) Changed();
            break;
        case mem_cmd::kRadix:
            if (model_->CycleRadix()) Changed();
            break;
        case mem_cmd::kByte:
        case mem_cmd::kWord:
        case mem_cmd::kLword:
            if (model_->enabled(id) && model_->SetDataLength(id)) Changed();
            break;
        case mem_cmd::kDec:
        case mem_cmd::kHex:
        case mem_cmd::kBin:
        case mem_cmd::kAscii:
        case mem_cmd::kSjis:
        case mem_cmd::kJis:
            if (model_->SetDisplay(id)) Changed();
            break;
        case mem_cmd::kRefresh:
            model_->Refresh();
            viewport()->update();
            break;
        case mem_cmd::kSet: OnSet(model_->selectionStart()); break;
        case mem_cmd::kFill: OnFill(); break;
        case mem_cmd::kMove: OnMove(); break;
        case mem_cmd::kCache:
            model_->ToggleCache();
            Changed();
            break;
        case mem_cmd::kFollowDialog:
            if (model_->enabled(id)) OnFollowDialog();
            break;
        default: break;
    }
}

CMemwinCoreView::CommandState CMemwinCoreView::UpdateCommand(std::uint32_t id) const {
    CommandState state{model_->enabled(id), model_->checked(id), {}};
    if (id == mem_cmd::kByte) state.text = QStringLiteral("&Byte");
    if (id == mem_cmd::kWord || id == mem_cmd::kLword) {
        state.text = QString::fromStdString(model_->unitName(id == mem_cmd::kWord ? 2 : 4));
        // The names come from the target's unit table. A target without the unit has no name for
        // it, and the command is switched off.
        if (state.text.isEmpty()) state.enabled = false;
    }
    return state;
}

// ---- events ----------------------------------------------------------------

void CMemwinCoreView::OnUpdate(CVqbDocView*, long hint, void*) {
    if (!opened_) return;
    // A program loaded names the address anew, also in a minimised window.
    if (hint == qel::host::kProgramLoadedHint) {
        // The address may be the same while its symbol is new. Forgetting the titled address makes
        // UpdateCaption look the name up again.
        titledAddress_ = -1;
        UpdateCaption();
    }
    // Nothing is read for a minimised window; QueryOpen catches up when it is restored.
    if (Minimised()) return;
    switch (model_->OnUpdate(hint)) {
        case MemoryViewModel::Reaction::Repaint:
            UpdateBar();
            viewport()->update();
            emit CommandStatesChanged();
            break;
        case MemoryViewModel::Reaction::Font:
            // The global font takes the place of the window's own, and the new line height calls
            // for a new count of lines.
            ApplyFont(qel::host::globalDisplayFont());
            model_->Resize(ClientLines());
            UpdateBar();
            viewport()->update();
            break;
        case MemoryViewModel::Reaction::None: break;
    }
}

// ---- drawing ---------------------------------------------------------------

QString CMemwinCoreView::ValueShown(int line) const {
    const std::string bytes = model_->valueText(line);
    if (model_->displayCommand() != mem_cmd::kSjis && model_->displayCommand() != mem_cmd::kJis) return QString::fromLatin1(bytes);
    // Qt needs the Shift-JIS bytes as UTF-8. If they cannot be converted, each byte is shown as
    // one Latin-1 character.
    if (const auto text = qel::system::shiftJisToUtf8(bytes)) return QString::fromStdString(*text);
    return QString::fromLatin1(bytes);
}

void CMemwinCoreView::UpdateCaption() {
    CVqbCoreWnd* frame = Frame();
    if (!frame) return;
    const auto& core = coreFunctions();
    if (model_->following()) {
        // The title names the register, not its address, so it changes only with the row. Clearing
        // titledAddress_ has the address title made again once following ends, even at the same
        // address.
        if (titledRow_ == model_->followRow()) return;
        frame->setWindowTitle(QStringLiteral("%1  <--- [%2]")
                                  .arg(CMemWnd::kTitle, QString::fromStdString(model_->registerName(model_->followRow()))));
        titledRow_ = model_->followRow();
        titledAddress_ = -1;
        return;
    }
    titledRow_ = -1;
    // While a program is loading no symbol is looked up. titledAddress_ stays as it is, so a later
    // call tries again.
    if (titledAddress_ == model_->top() || (core.LOAD_IsLoading && core.LOAD_IsLoading())) return;
    const char* name = core.LOAD_ValToSym ? core.LOAD_ValToSym(0, model_->top()) : nullptr;
    const QString shown = name && *name ? QString::fromLocal8Bit(name) : QString::fromStdString(model_->addressText(model_->top()));
    frame->setWindowTitle(QStringLiteral("%1 [%2]").arg(CMemWnd::kTitle, shown));
    titledAddress_ = model_->top();
}

void CMemwinCoreView::OnDraw(QPainter* painter) {
    painter->setFont(font_);
    const QColor text = palette().color(QPalette::Text);
    painter->fillRect(viewport()->rect(), palette().color(QPalette::Base));
    painter->setPen(text);
    const int width = viewport()->width();
    const int address = AddressWidth();
    const auto& core = coreFunctions();
    const int lines = model_->linesShown();
    std::vector<QString> labels;
    // The names are collected before anything is drawn, because the widest of them can move the
    // border that the columns are drawn against.
    for (int i = 0; i < lines; ++i) {
        const char* name = core.LOAD_ValToSym ? core.LOAD_ValToSym(0, model_->lineAddress(i)) : nullptr;
        labels.push_back(QLatin1Char(' ') + QString::fromLocal8Bit(name ? name : ""));
    }
    // Turns the default place into a real position, which ApplyFont can then scale with the font.
    if (model_->borderX() == 0) model_->setBorderX(BorderX());
    if (!borderPlaced_) {
        // Wide enough for the longest name shown, whatever the font's
        // letters measure; a name of more than 40 characters is cut.
        const QFontMetrics metrics(font_);
        int widest = 0;
        for (const QString& label : labels) widest = std::max(widest, metrics.horizontalAdvance(label));
        const int fit = address + std::min(widest + charWidth_, 40 * charWidth_);
        // Only widens the column. With characters 8 wide, an address column of 64 and a widest
        // label of 120, the fit is 64 + 128 = 192, so a default border at 144 moves there.
        if (fit > model_->borderX()) model_->setBorderX(fit);
    }
    const int border = BorderX();
    CDraw3D draw;
    draw.Draw3DButton(painter, QRect(0, 0, address, lineHeight_), QStringLiteral("Address"), 0, 1, viewport());
    draw.Draw3DButton(painter, QRect(address, 0, border - address, lineHeight_), QStringLiteral("LABEL"), 0, 0, viewport());
    if (width > border)
        draw.Draw3DButton(painter, QRect(border, 0, width - border, lineHeight_), QStringLiteral("DATA"), 0, 0, viewport());
    // Row 0 is the heading, so line i is drawn in row i + 1.
    int row = 1;
    for (int i = 0; i < lines; ++i, ++row) {
        const std::uint32_t unitAddress = model_->lineAddress(i);
        const int y = row * lineHeight_;
        draw.Draw3DButton(painter, QRect(0, y, address, lineHeight_), QString::fromStdString(model_->addressText(unitAddress)),
                          0, 1, viewport());
        const QRect label(address, y, border - address, lineHeight_);
        // Keeps a long name from running into the data column.
        painter->setClipRect(label);
        painter->drawText(label, Qt::AlignLeft | Qt::AlignVCenter, labels[std::size_t(i)]);
        painter->setClipping(false);
        const QRect data(border, y, std::max(width - border, 0), lineHeight_);
        painter->drawText(data, Qt::AlignLeft | Qt::AlignVCenter, QLatin1Char(' ') + ValueShown(i));
        if (model_->selected(unitAddress)) {
            // Inverts what is already there, so it must follow the texts, and the fill colour
            // plays no part. The address cell is left out. The mode has to be set back, or the
            // next row would be drawn with it.
            painter->setCompositionMode(QPainter::RasterOp_NotDestination);
            painter->fillRect(QRect(address, y, std::max(width - address, 0), lineHeight_), Qt::black);
            painter->setCompositionMode(QPainter::CompositionMode_SourceOver);
        }
    }
    // Empty address cells down to the bottom, and one more for a line partly in view: 20 visible
    // lines with 12 filled give 9.
    for (int rest = model_->visibleLines() - lines + 1; rest > 0; --rest, ++row)
        draw.Draw3DButton(painter, QRect(0, row * lineHeight_, address, lineHeight_), QString(), 0, 1, viewport());
    if (borderDragging_) {
        // While the border is dragged, a line two pixels wide inverts what lies under it at the
        // place it would go.
        painter->setCompositionMode(QPainter::RasterOp_NotDestination);
        painter->fillRect(QRect(borderFeedback_ - 1, 0, 2, viewport()->height()), Qt::black);
        painter->setCompositionMode(QPainter::CompositionMode_SourceOver);
    }
    // Changes of the top address end in a repaint, so the title is brought up to date from here.
    UpdateCaption();
    DrawDragStartRect(painter);
}
