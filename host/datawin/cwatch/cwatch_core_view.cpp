/*
 * Joins the C watch family's shared rows to a Qt widget, with one table slot per window kind. The
 * family model is made once and outlives the views, while each view owns a view model over it. Qt
 * handlers pass input to the view model, which calls back for repaints, pane changes and dialog
 * answers; painting reads the rows directly. OnInitialUpdate must follow construction once the
 * view has its parents, as it searches them for its frame and then opens the list. Closing saves
 * settings and font once, whichever way it comes.
 */
#include "host/datawin/cwatch/cwatch_core_view.h"

#include "host/datawin/asmwatch/watch_point_path.h"
#include "host/datawin/cwatch/cwatch_settings.h"
#include "host/datawin/posted_call.h"
#include "host/datawin/cwatch/cwatch_wnd.h"
#include "host/datawin/dialogs/array_size_dlg.h"
#include "host/datawin/dialogs/cwatch_expression_dlg.h"
#include "host/datawin/rram/rram_address_dlg.h"
#include "host/datawin/rram/rram_color_dlg.h"
#include "host/datawin/rram/rram_sampling_dlg.h"
#include "host/datawin/window_settings.h"
#include "host/frame/app/core_functions.h"
#include "host/frame/app/vqb_core_app.h"
#include "host/frame/app/vqb_doc.h"
#include "host/frame/commands/command_router.h"
#include "host/frame/controls/colour_ref.h"
#include "host/frame/dialogs/find_dlg.h"
#include "host/frame/errors/err_functions.h"
#include "host/frame/mainframe/main_frame.h"
#include "host/frame/views/font_description.h"
#include "host/frame/views/option_menu.h"
#include "host/frame/views/vqb_core_wnd.h"
#include "platform/system/tick_count.h"
#include "platform/ui/ui_services.h"

#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

#include <array>

using qel::host::CwatchViewModel;
namespace cwatch_cmd = qel::host::cwatch_command;

namespace {

constexpr std::uint32_t kCwatchWindow = 41257;
// Indexed by kind and not owning: the constructor enters the view and the destructor clears the
// slot, so a null entry means that no view of that kind exists.
std::array<CCwatchCoreView*, qel::host::kCwatchKinds> g_views{};

// The clock of the family's sampling: the main window's run poll's.
std::function<std::uint32_t()> g_clock = [] { return qel::system::tickCount(); };

}  // namespace

namespace qel::host {

CwatchModel& cwatchFamily() {
    static CwatchModel* model = [] {
        // Lives as long as the program: rows put into a closed window's list
        // stay until its window opens.
        auto* made = new CwatchModel(coreFunctions(), standardDialogErrors(), [] { return g_clock(); });
        // Success is judged by the result: a view enters itself in g_views while it is
        // constructed, so a filled slot after the command has run means the window is there.
        made->setOpenCwatch([] {
            if (auto* frame = qobject_cast<CMainFrame*>(mainWindowOf(nullptr))) frame->router().run(kCwatchWindow);
            return g_views[kCwatchWatch] != nullptr;
        });
        // The lambdas given to the model here capture nothing, so they stay valid however many
        // views come and go.
        made->setWatchPointPath([] { return GetWatchPointPath(coreFunctions()); });
        made->setBroadcast([](std::int32_t hint) {
            if (CVqbDoc* document = vqbApp().GetDocument()) document->UpdateAllViews(nullptr, hint);
        });
        return made;
    }();
    return *model;
}

}  // namespace qel::host

// While skipped_ is being constructed model_ is still empty, so its callback may only run after
// the body below has made the view model. The family's settings are loaded before the view model
// is built on them.
CCwatchCoreView::CCwatchCoreView(int kind, QWidget* parent)
    : CCoreView(parent), skipped_(qel::host::postedTo(this), [this] {
          model_->ReadAgain();
          UpdateScrollBars();
      }) {
    qel::host::CwatchModel& family = qel::host::cwatchFamily();
    qel::host::LoadCwatchSettings(family);
    model_ = std::make_unique<CwatchViewModel>(family, kind, *this);
    g_views[std::size_t(model_->kind())] = this;
    // These callbacks hold a bare this, which is sound because the view owns the model that keeps
    // them.
    model_->setRepaint([this] { Repaint(); });
    model_->setPanesChanged([this] { emit PanesChanged(); });
    model_->setCurrentErrorDisplay([] { return ERR_DispErrMsg(); });
    model_->setSaveSettings([this] { qel::host::SaveCwatchSettings(model_->model()); });
    model_->setReadGate([this] { return skipped_.mayRead(); });
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setMouseTracking(true);
    // Comes after model_ is set, since UpdateGeometry passes the line counts on only when there is
    // a model to take them.
    ApplyFont(qel::host::globalDisplayFont());
}

// Covers a view that is destroyed without a close event; after an earlier close the save returns
// at once. The find dialog is closed here because its events are sent to this view.
CCwatchCoreView::~CCwatchCoreView() {
    SaveOnClose();
    if (findDlg_) findDlg_->Close();
    g_views[std::size_t(model_->kind())] = nullptr;
}

// An out-of-range kind gives null, just like a kind whose window is not open.
CCwatchCoreView* CCwatchCoreView::ViewOfKind(int kind) {
    return kind >= 0 && kind < qel::host::kCwatchKinds ? g_views[std::size_t(kind)] : nullptr;
}

// The clock is shared by the whole family although it is set through one view. An empty function
// is ignored, as calling it would throw. The last sample tick is taken anew because ticks of two
// different clocks cannot be compared.
void CCwatchCoreView::SetClock(std::function<std::uint32_t()> clock) {
    if (!clock) return;
    g_clock = std::move(clock);
    model_->rows().lastSampleTick = g_clock();
}

void CCwatchCoreView::OnInitialUpdate() {
    CVqbCoreWnd* frame = nullptr;
    // Takes the nearest enclosing frame; it stays null for a view made outside one, and the steps
    // below that need a frame are then skipped.
    for (QWidget* up = parentWidget(); up && !frame; up = up->parentWidget()) frame = qobject_cast<CVqbCoreWnd*>(up);
    // Lets eventFilter see the frame's Close event, which is not delivered to this child widget
    // itself.
    if (frame) frame->installEventFilter(this);
    if (auto* main = qobject_cast<qel::host::CMainFrame*>(qel::host::mainWindowOf(this))) {
        // The clock is stored program-wide and can outlive the main window, so it holds a guarded
        // pointer and falls back to the system tick count.
        QPointer<qel::host::CMainFrame> guarded(main);
        SetClock([guarded] { return guarded ? guarded->now() : qel::system::tickCount(); });
    }
    // section_ and key_ have to be settled before the window's font is read with them.
    qel::host::openingSection(frame, QString::fromLatin1(qel::host::cwatchKindName(Kind())), section_, key_);
    qel::FontDescription font = fontDescription_;
    qel::host::readWindowFont(section_, key_, font);
    ApplyFont(font);
    if (auto* cwatchFrame = qobject_cast<CCwatchFrame*>(frame)) cwatchFrame->Attach(this);
    // Comes after ApplyFont because this view's size hint is measured in the font's characters and
    // lines. A size the user already has is left alone.
    if (frame && !frame->HasSavedSize()) frame->resize(frame->sizeHint());
    // The view is whole (also one made outside a window template): what
    // reaches the target or may show a message happens now, and the events it
    // raises, like the family's list building below, reach this view too.
    if (CVqbDoc* document = vqbApp().GetDocument()) document->ViewBuilt(this);
    qel::host::RestoreCwatchRamArea(model_->model(), vqbApp().IsInitial() != 0);
    model_->Open();
    // Every window of the family builds its list.
    qel::host::cwatchFamily().broadcast(1202);
    // The family's broadcast handler does nothing without a document, so the view model is then
    // given the hint directly.
    if (vqbApp().GetDocument() == nullptr) model_->OnUpdate(1202);
    CCoreView::OnInitialUpdate();
    CCwatchFrame::TrimWindowMenus();
}

// Reached from the frame's Close event, the view's own closeEvent and the destructor. The flag is
// set before any work, so only the first of them saves, even if closing the model leads back here.
void CCwatchCoreView::SaveOnClose() {
    if (saved_) return;
    saved_ = true;
    model_->Close();
    qel::host::SaveCwatchSettings(model_->model());
    qel::host::forEachClosingSection(this, QString::fromLatin1(qel::host::cwatchKindName(Kind())),
                                     [this](const QString& section, const QString& key) {
                                         qel::host::writeWindowFont(section, key, fontDescription_);
                                     });
}

// Only watches: the event is not swallowed, so the frame's own closing goes on after the save.
bool CCwatchCoreView::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Close && qobject_cast<CVqbCoreWnd*>(watched)) SaveOnClose();
    return CCoreView::eventFilter(watched, event);
}

void CCwatchCoreView::closeEvent(QCloseEvent* event) {
    SaveOnClose();
    CCoreView::closeEvent(event);
}

void CCwatchCoreView::OnUpdate(CVqbDocView*, long hint, void*) {
    // The font is changed before the model sees the hint, so the model already has the new line
    // counts when it reacts.
    if (hint == 1200) ApplyFont(qel::host::globalDisplayFont());
    model_->OnUpdate(static_cast<std::int32_t>(hint));
}

bool CCwatchCoreView::CommandEnabled(std::uint32_t id) const { return model_->enabled(id); }
bool CCwatchCoreView::CommandChecked(std::uint32_t id) const { return model_->checked(id); }

void CCwatchCoreView::OnCommand(std::uint32_t id) {
    // Checked again here because callers other than the menu, such as the Find key, do not look at
    // the enabled state first.
    if (!model_->enabled(id)) return;
    // Font and Find need dialogs tied to this widget and are handled here; the other commands are
    // run by the view model.
    if (id == cwatch_cmd::kFont) return OnFont();
    if (id == cwatch_cmd::kFind) return OnFind();
    model_->run(id);
    emit CommandStatesChanged();
}

// A view has at most one find dialog, and a second request brings the open one to the front. When
// Create fails the dialog is still ours to delete, and findDlg_ stays null so that the next
// request tries again.
void CCwatchCoreView::OnFind() {
    if (findDlg_) {
        findDlg_->raise();
        findDlg_->activateWindow();
        return;
    }
    auto* dialog = new CFindDlg(FindOwner{this});
    if (dialog->Create() != 1) {
        delete dialog;
        return;
    }
    findDlg_ = dialog;
}

// The find dialog reports back through events. A find-next reads the text and options from the
// dialog at that moment, so edits made between two searches count. Every event of this type is
// consumed, also when no dialog is held.
bool CCwatchCoreView::event(QEvent* event) {
    if (event->type() == FindDialogEvent::kType) {
        const int code = static_cast<FindDialogEvent*>(event)->code();
        if (code == FindDialogEvent::kClosed) findDlg_ = nullptr;
        else if (code == FindDialogEvent::kFindNext && findDlg_)
            model_->findNext(findDlg_->GetFindString().toStdString(), findDlg_->MatchCase() != 0,
                             findDlg_->WildCard() != 0, findDlg_->SearchDown() != 0);
        return true;
    }
    return CCoreView::event(event);
}

// ---- font, geometry and painting -------------------------------------------

void CCwatchCoreView::ApplyFont(const qel::FontDescription& description) {
    fontDescription_ = description;
    font_ = qel::host::fontFromDescription(description);
    const QFontMetrics metrics(font_);
    // Both sizes are kept at 1 or more because UpdateGeometry and LineAt divide by them.
    charWidth_ = std::max(metrics.averageCharWidth(), 1);
    lineHeight_ = std::max(metrics.height() + metrics.leading(), 1);
    UpdateGeometry(false);
}

void CCwatchCoreView::OnFont() {
    const auto choice = qel::host::chooseWindowFont(this, fontDescription_);
    if (!choice) return;
    ApplyFont(choice->font);
    // Follows ApplyFont, which has already given the model its new line count: a smaller font can
    // bring rows into view that were not shown before.
    model_->model().RefreshVisible(Kind(), model_->visibleLines());
    Repaint();
}

// Room for 48 characters by 10 lines besides frame and scroll bars. With a character width of 8
// and a line height of 16 that is 384 by 160 pixels.
QSize CCwatchCoreView::sizeHint() const {
    return QSize(48 * charWidth_ + 2 * frameWidth() + verticalScrollBar()->sizeHint().width(),
                 10 * lineHeight_ + 2 * frameWidth() + horizontalScrollBar()->sizeHint().height());
}

// The visible count rounds up to include a partly shown last line, and the full count rounds down.
// A height of 100 with 16-pixel lines gives 7 visible and 6 full lines; a width of 200 with
// 8-pixel characters gives 25 columns.
void CCwatchCoreView::UpdateGeometry(bool grew) {
    const int height = viewport()->height();
    const int visible = (height + lineHeight_ - 1) / lineHeight_;
    const int full = height / lineHeight_;
    const int columns = viewport()->width() / charWidth_;
    if (model_) model_->OnSize(visible, full, columns, grew);
    UpdateScrollBars();
}

void CCwatchCoreView::resizeEvent(QResizeEvent* event) {
    // Read first, because UpdateGeometry overwrites the model's count. Growth means another line
    // came into view, not just more pixels: with 16-pixel lines, going from 100 to 110 keeps 7
    // lines, while 113 makes it 8.
    const int before = model_ ? model_->visibleLines() : 0;
    CCoreView::resizeEvent(event);
    UpdateGeometry((viewport()->height() + lineHeight_ - 1) / lineHeight_ > before);
}

void CCwatchCoreView::UpdateScrollBars() {
    if (!model_) return;
    // Setting ranges and values makes Qt call scrollContentsBy. The flag stops those calls from
    // being sent to the model as if the user had dragged a thumb.
    syncingBars_ = true;
    // The range is set before the value, since Qt limits a value to the current range and an old,
    // shorter one would cut off the new top row.
    verticalScrollBar()->setRange(0, model_->verticalRange());
    verticalScrollBar()->setPageStep(std::max(model_->fullLines(), 1));
    verticalScrollBar()->setValue(model_->rows().topIndex);
    const bool empty = model_->rows().count() == 0;
    horizontalScrollBar()->setRange(0, empty ? 0 : CwatchViewModel::kHScrollRange);
    horizontalScrollBar()->setValue(model_->hScrollPos());
    syncingBars_ = false;
}

// The deltas are ignored: each bar's position is compared with the model's, and only a bar that
// differs is passed on. Repaint then sets the bars to whatever position the model settled on.
void CCwatchCoreView::scrollContentsBy(int, int) {
    if (syncingBars_) return;
    if (verticalScrollBar()->value() != model_->rows().topIndex)
        model_->scrollVertical(CwatchViewModel::Scroll::Thumb, verticalScrollBar()->value());
    if (horizontalScrollBar()->value() != model_->hScrollPos())
        model_->scrollHorizontal(CwatchViewModel::Scroll::Thumb, horizontalScrollBar()->value());
    Repaint();
}

void CCwatchCoreView::Repaint() {
    UpdateScrollBars();
    viewport()->update();
    emit CommandStatesChanged();
}

void CCwatchCoreView::OnDraw(QPainter* painter) {
    painter->setFont(font_);
    const QPalette& colours = palette();
    const QFontMetrics metrics(font_);
    const auto& list = model_->rows();
    const qel::host::CwatchModel& family = model_->model();
    const int width = viewport()->width();
    // Includes the partly visible last line, but never runs past the end of the list.
    const int end = std::min(list.count(), list.topIndex + model_->visibleLines());
    for (int index = list.topIndex; index < end; ++index) {
        const qel::host::CwatchItem& item = list.items[std::size_t(index)];
        const int y = (index - list.topIndex) * lineHeight_;
        // Each level indents by three characters, less the horizontal scroll. Level 2 scrolled by
        // 4 with 8-pixel characters starts at (6 - 4) * 8 = 16, and the label one character
        // further at 24.
        const int x = (item.level * 3 - model_->hScrollPos()) * charWidth_;
        const int baseline = y + metrics.ascent();
        painter->setPen(colours.color(QPalette::Text));
        // A leaf leaves the marker's cell empty, so labels of the same level line up.
        if (item.expandState != qel::host::CwatchExpand::Leaf)
            painter->drawText(x, baseline, item.expandState == qel::host::CwatchExpand::Collapsed ? "+" : "-");
        const QString label = QString::fromStdString(qel::host::CwatchModel::displayedLabel(item, model_->hideTypes()));
        painter->drawText(x + charWidth_, baseline, label);
        // A base class row only groups inherited members and has no value to draw.
        if (!item.baseClass) {
            // With the monitor off the status counts as 0, no background is filled, and the text
            // keeps the palette's colour.
            const auto [text, background] =
                family.statusColours(family.ramMonitorEnabled ? item.ramStatus : 0);
            const QString value = QString::fromStdString(item.value);
            // Right after the label as drawn, whatever the font's pitch.
            const int valueX = x + charWidth_ + metrics.horizontalAdvance(label);
            if (family.ramMonitorEnabled && item.ramStatus != 0)
                painter->fillRect(QRect(valueX, y, metrics.horizontalAdvance(value), lineHeight_),
                                  qel::host::colourFromRef(background));
            painter->setPen(family.ramMonitorEnabled ? qel::host::colourFromRef(text) : colours.color(QPalette::Text));
            painter->drawText(valueX, baseline, value);
        }
        if (item.selected) {
            // Inverts the finished row, so it has to come after the text and any status
            // background. The mode must be put back, or the next row would be combined with the
            // pixels beneath it.
            painter->setCompositionMode(QPainter::RasterOp_SourceXorDestination);
            painter->fillRect(QRect(0, y, width, lineHeight_), Qt::white);
            painter->setCompositionMode(QPainter::CompositionMode_SourceOver);
        }
    }
    DrawDragStartRect(painter);
}

// ---- mouse and keys ---------------------------------------------------------

void CCwatchCoreView::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        setFocus();
        // A drag start is remembered only when the model accepts the press; the later mouse moves
        // decide whether a drag begins.
        if (model_->press(LineAt(event->position().toPoint().y()))) Set_DragStart(event->position().toPoint());
    }
    CCoreView::mousePressEvent(event);
}

void CCwatchCoreView::mouseMoveEvent(QMouseEvent* event) {
    Start_DragDrop(event->position().toPoint());
    CCoreView::mouseMoveEvent(event);
}

void CCwatchCoreView::mouseReleaseEvent(QMouseEvent* event) {
    Reset_DragStart();
    CCoreView::mouseReleaseEvent(event);
}

// Qt sends this in place of the second press, so mousePressEvent does not run for it. A drag start
// still pending is dropped, so that moving the mouse now does not begin a drag.
void CCwatchCoreView::mouseDoubleClickEvent(QMouseEvent* event) {
    Reset_DragStart();
    if (event->button() == Qt::LeftButton) model_->doubleClick(LineAt(event->position().toPoint().y()));
}

void CCwatchCoreView::keyPressEvent(QKeyEvent* event) {
    using Key = CwatchViewModel::Key;
    // Edit/Find: the main menu has no Edit popup, so the key opens it here.
    if (event->matches(QKeySequence::Find)) {
        OnCommand(cwatch_cmd::kFind);
        return;
    }
    // Keys not listed go to the base class and return without the repaint below.
    switch (event->key()) {
    case Qt::Key_PageUp: model_->key(Key::PageUp); break;
    case Qt::Key_PageDown: model_->key(Key::PageDown); break;
    case Qt::Key_Home: model_->key(Key::Home); break;
    case Qt::Key_End: model_->key(Key::End); break;
    case Qt::Key_Up: model_->key(Key::Up); break;
    case Qt::Key_Down: model_->key(Key::Down); break;
    case Qt::Key_Left: model_->key(Key::Left); break;
    case Qt::Key_Right: model_->key(Key::Right); break;
    case Qt::Key_Delete: model_->key(Key::Delete); break;
    default: CCoreView::keyPressEvent(event); return;
    }
    Repaint();
}

// ---- prompts ----------------------------------------------------------------

namespace {
// Shared by the dialogs whose result is one text in m_strExpression. Cancelling gives nullopt,
// which callers can tell from an accepted empty text.
template <class Dialog>
std::optional<std::string> askExpression(QWidget* parent, const std::string& preset) {
    Dialog dialog(parent);
    dialog.m_strExpression = QString::fromStdString(preset);
    if (dialog.DoModal() != QDialog::Accepted) return std::nullopt;
    return dialog.m_strExpression.toStdString();
}
}  // namespace

std::optional<std::string> CCwatchCoreView::addExpression(const std::string& preset) {
    return askExpression<CAddCwatchDlg>(this, preset);
}

std::optional<std::string> CCwatchCoreView::addPointerExpression(const std::string& preset) {
    return askExpression<CAddCwatchPtrDlg>(this, preset);
}

std::optional<std::string> CCwatchCoreView::setValue() { return askExpression<CSetCwatchDlg>(this, {}); }

// The limits go in as texts to show and come back as the dialog's numbers, so the strings passed
// in are not parsed here.
std::optional<qel::host::ArrayRange> CCwatchCoreView::arrayRange(const std::string& message, const std::string& start,
                                                                const std::string& end) {
    CArraySizeDlg dialog(this);
    dialog.m_strMessage = QString::fromStdString(message);
    dialog.m_strStart = QString::fromStdString(start);
    dialog.m_strEnd = QString::fromStdString(end);
    if (dialog.DoModal() != QDialog::Accepted) return std::nullopt;
    return qel::host::ArrayRange{dialog.m_dwStart, dialog.m_dwEnd};
}

bool CCwatchCoreView::confirmDeleteAll() {
    // Only an explicit OK confirms; every other answer leaves the question refused.
    return qel::ui::uiServices().messageBox("Do you really delete all?", "Delete All", qel::ui::Buttons::OkCancel,
                                            qel::ui::Icon::Warning) == qel::ui::Answer::Ok;
}

std::optional<std::string> CCwatchCoreView::ramMonitorArea(const std::string& start) {
    CRramAddressDlg dialog(this);
    dialog.m_strAddress = QString::fromStdString(start);
    if (dialog.DoModal() != QDialog::Accepted) return std::nullopt;
    return dialog.m_strAddress.toStdString();
}

std::optional<qel::host::AccessColours> CCwatchCoreView::accessColours(const qel::host::AccessColours& colours) {
    CRramColorDlg dialog(this);
    // The dialog works on its own copy, so cancelling leaves the caller's colours as they were.
    dialog.m_Colors = colours;
    if (dialog.DoModal() != QDialog::Accepted) return std::nullopt;
    return dialog.m_Colors;
}

std::optional<std::int32_t> CCwatchCoreView::samplingPeriod(std::int32_t milliseconds) {
    CRramSamplingDlg dialog(this);
    dialog.m_nPeriod = milliseconds;
    if (dialog.DoModal() != QDialog::Accepted) return std::nullopt;
    return dialog.m_nPeriod;
}
