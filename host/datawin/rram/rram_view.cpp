/*
 * Runs the RAM monitor view apart from its painting and mouse handling: setup, settings,
 * scrolling, sampling and commands. The constructor builds the data, then the monitor over it,
 * then the sampler; OnInitialUpdate() restores the settings and only then lets hints through. From
 * there OnUpdate() turns host hints into sampler state changes, a tick() while the target runs, or
 * a refresh() for a single read. Both read paths stop when skipped_ refuses the read, and both
 * invalidate only changed runs where they can. Moves end in afterMove() and size or font changes
 * in layoutRows(), which keep the scroll bars in step with the monitor.
 */
#include "host/datawin/rram/rram_view.h"

#include "host/datawin/dialogs/disp_address_dlg.h"
#include "host/datawin/posted_call.h"
#include "host/datawin/rram/rram_address_dlg.h"
#include "host/datawin/rram/rram_color_dlg.h"
#include "host/datawin/rram/rram_sampling_dlg.h"
#include "host/datawin/rram/rram_wnd.h"
#include "host/datawin/window_settings.h"
#include "host/frame/app/core_functions.h"
#include "host/frame/app/vqb_core_app.h"
#include "host/frame/mainframe/main_frame.h"
#include "host/frame/views/font_description.h"
#include "host/frame/views/option_menu.h"
#include "platform/settings/private_profile.h"
#include "platform/system/tick_count.h"
#include "platform/ui/ui_services.h"

#include <QEvent>
#include <QScrollBar>

#include <optional>

using qel::host::coreFunctions;
namespace rram_cmd = qel::host::rram_command;

namespace {
// The first view made while none is current. Later views don't replace it, and when it goes the
// pointer stays null until another view is constructed, even if others are still open.
CRramView* g_currentRramView = nullptr;
std::optional<std::function<std::uint32_t()>>& clockOverride() {
    static std::optional<std::function<std::uint32_t()>> clock;
    return clock;
}
std::optional<qel::host::DialogErrors>& errorsOverride() {
    static std::optional<qel::host::DialogErrors> errors;
    return errors;
}
const QString kTitle = QStringLiteral("RAM Monitor Window");
const QString kKindName = QStringLiteral("RramWindow");

// Null when no CRramWnd is among the view's parents, so callers must cope with a view that has no
// such frame.
CRramWnd* frameOf(const QWidget* view) {
    for (QWidget* up = view->parentWidget(); up; up = up->parentWidget())
        if (auto* frame = qobject_cast<CRramWnd*>(up)) return frame;
    return nullptr;
}

QString kindOf(const QWidget* view) {
    const CRramWnd* frame = frameOf(view);
    return frame ? frame->KindName() : kKindName;
}
}  // namespace

void CRramView::SetClock(std::function<std::uint32_t()> clock) {
    // An empty function removes the override. Views already made keep the clock they were
    // constructed with.
    if (clock) clockOverride() = std::move(clock);
    else clockOverride().reset();
}

void CRramView::SetDialogErrors(std::optional<qel::host::DialogErrors> errors) { errorsOverride() = std::move(errors); }

CRramView::CRramView(QWidget* parent)
    : CCoreView(parent),
      errors_(errorsOverride() ? *errorsOverride() : qel::host::standardDialogErrors()),
      skipped_(qel::host::postedTo(this), [this] { refresh(); }) {
    const qel::host::CoreFunctions& core = coreFunctions();
    data_ = std::make_unique<qel::host::CRramData>(core);
    monitor_ = std::make_unique<qel::host::RramMonitor>(core, *data_);
    // Only the starting period depends on this answer; readSettings() may put a stored period in
    // its place.
    const bool slow = monitor_->Service(qel::host::kRramSlowQuery) == 1;
    // The main window's run-poll clock, so that both pace by one time.
    std::function<std::uint32_t()> clock = [this] {
        // The main window is looked up on each call, not once here, so the clock follows the
        // view's present parents and falls back to the tick count when no CMainFrame is found.
        if (const auto* main = qobject_cast<const qel::host::CMainFrame*>(qel::host::mainWindowOf(this))) return main->now();
        return qel::system::tickCount();
    };
    sampler_ = std::make_unique<qel::host::RramSampler>(*data_, clockOverride() ? *clockOverride() : clock,
                                                        slow ? qel::host::kRramSlowPeriod : qel::host::kRramDefaultPeriod);
    const qel::settings::PrivateProfile profile(vqbApp().ProfilePath());
    // Without a stored entry the value is 1, so big-endian is the default; any value other than 1
    // turns it off.
    monitor_->SetKanjiBigEndian(profile.getInt("KANJI", "BIGENDIAN", 1) == 1);
    fontDescription_ = qel::host::globalDisplayFont();
    setFont(qel::host::fontFromDescription(fontDescription_));
    setFocusPolicy(Qt::StrongFocus);
    if (!g_currentRramView) g_currentRramView = this;
}

CRramView::~CRramView() {
    saveSettings();
    // The settings are saved first, while the monitor and sampler they are taken from still exist.
    if (g_currentRramView == this) g_currentRramView = nullptr;
}

CRramView* CRramView::Current() { return g_currentRramView; }

bool CRramView::loading() const {
    const auto& core = coreFunctions();
    // A core without this entry point counts as not loading.
    return core.LOAD_IsLoading && core.LOAD_IsLoading() != 0;
}

void CRramView::OnInitialUpdate() {
    CCoreView::OnInitialUpdate();
    CRramWnd* frame = frameOf(this);
    // The filter lets the view see the frame's Close event and save its settings then, ahead of
    // its own destruction.
    if (frame) frame->installEventFilter(this);
    qel::host::openingSection(frame, kindOf(this), section_, key_);
    readSettings();
    // Set after readSettings(), whose applyFont() already lays out rows. Until now layoutRows()
    // leaves the data's mode alone, OnUpdate() ignores hints and saveSettings() writes nothing.
    created_ = true;
    showTitle();
    if (frame) {
        frame->TrimMenu(*monitor_);
        frame->ConnectToolBar();
        frame->raise();
    }
}

void CRramView::readSettings() {
    const qel::settings::PrivateProfile profile(vqbApp().ProfilePath());
    const std::string section = section_.toStdString();
    const std::string key = key_.toStdString();
    // Text that doesn't parse gives no value, and the monitor keeps the view it has; the colours
    // below work the same way.
    if (const auto view = qel::host::parseRramView(profile.getString(section, key + "View")))
        monitor_->ApplyView(*view);
    qel::FontDescription font = fontDescription_;
    qel::host::readWindowFont(section_, key_, font);
    if (const auto colours = qel::host::parseRramColours(profile.getString(section, key + "Color"))) m_Colors = *colours;
    // The sampler's present period serves twice: as the value when the key is missing and as the
    // fallback handed to rramStoredPeriod().
    const std::int32_t fallback = sampler_->period();
    sampler_->setPeriod(qel::host::rramStoredPeriod(profile.getInt(section, key + "Sampling", fallback), fallback));
    if (!monitor_->ReconcileArea(vqbApp().IsInitial() != 0)) errors_.current();
    // The font comes last because applying it lays out the rows and scroll ranges, which depend on
    // the view and area restored above.
    applyFont(font);
}

void CRramView::saveSettings() {
    // The frame's Close and the destructor both lead here, and the first to arrive does the
    // writing. A view that never had its initial update has read no settings, so it writes none.
    if (saved_ || !created_) return;
    saved_ = true;
    // The settings are written once for each section and key pair the helper supplies, so the
    // lambda must take everything from the view and change nothing in it.
    qel::host::forEachClosingSection(this, kindOf(this), [this](const QString& sectionName, const QString& keyName) {
        qel::settings::PrivateProfile profile(vqbApp().ProfilePath());
        const std::string section = sectionName.toStdString();
        const std::string key = keyName.toStdString();
        profile.putString(section, key + "View", qel::host::formatRramView(monitor_->ViewSetting()));
        qel::host::writeWindowFont(sectionName, keyName, fontDescription_);
        profile.putString(section, key + "Color", qel::host::formatRramColours(m_Colors));
        profile.putInt(section, key + "Sampling", sampler_->period());
    });
    sampler_->log().close();
}

bool CRramView::eventFilter(QObject* watched, QEvent* event) {
    // The event is passed on afterwards, so saving never holds up the close.
    if (event->type() == QEvent::Close && qobject_cast<CVqbCoreWnd*>(watched)) saveSettings();
    return CCoreView::eventFilter(watched, event);
}

void CRramView::applyFont(const qel::FontDescription& font) {
    fontDescription_ = font;
    setFont(qel::host::fontFromDescription(font));
    const QFontMetrics metrics(CCoreView::font());
    // The digit 0 gives the width of a grid column. Both sizes are kept at 1 or more because
    // layoutRows() and rowAt() divide by them.
    charWidth_ = std::max(1, metrics.horizontalAdvance(QLatin1Char('0')));
    lineHeight_ = std::max(1, metrics.height() + metrics.leading());
    layoutRows();
}

void CRramView::layoutRows() {
    // Only whole lines count: a viewport 330 pixels high with lines of 16 gives 330 / 16 = 20. The
    // monitor needs this number before ApplyWindow() and before the scroll ranges are read.
    monitor_->SetClientLines(viewport()->height() / lineHeight_);
    if (created_) wholeAreaWhileStopped();
    monitor_->ApplyWindow();
    const int visible = viewport()->width() / charWidth_;
    // Scrolling to the position it already has lets the monitor fit that position to the new
    // width.
    monitor_->ScrollHorizontal(monitor_->Horizontal(), visible);
    updateScrollBars();
}

void CRramView::wholeAreaWhileStopped() {
    // Mode 1 is what OnUpdate() sets before its single reads. Scrolling and layout put it back to
    // 0, but never during a run.
    if (!sampler_->running() && data_->Mode() == 1) data_->SetMode(0);
}

void CRramView::updateScrollBars() {
    // Setting a range or value makes Qt call scrollContentsBy(). The flag makes that call return
    // at once; otherwise a half-updated pair of bars would be taken for a scroll by the user.
    scrolling_ = true;
    verticalScrollBar()->setRange(0, monitor_->ScrollRange());
    verticalScrollBar()->setPageStep(std::max(1, monitor_->Rows()));
    verticalScrollBar()->setValue(monitor_->ScrollPosition());
    const int visible = viewport()->width() / charWidth_;
    horizontalScrollBar()->setRange(0, monitor_->HorizontalRange(visible));
    horizontalScrollBar()->setPageStep(std::max(1, visible));
    horizontalScrollBar()->setValue(monitor_->Horizontal());
    scrolling_ = false;
}

void CRramView::resizeEvent(QResizeEvent* event) {
    CCoreView::resizeEvent(event);
    layoutRows();
}

void CRramView::scrollContentsBy(int, int) {
    if (scrolling_) return;
    wholeAreaWhileStopped();
    const int visible = viewport()->width() / charWidth_;
    // The bars' absolute values are used rather than the deltas, so the monitor can't drift away
    // from them.
    bool moved = monitor_->ScrollToRow(verticalScrollBar()->value());
    // The horizontal call stands before the || on purpose: the other way round, a vertical move
    // would short-circuit it and the horizontal position would be lost.
    moved = monitor_->ScrollHorizontal(horizontalScrollBar()->value(), visible) || moved;
    if (moved) afterMove();
}

void CRramView::afterMove() {
    updateScrollBars();
    showTitle();
    viewport()->update();
}

void CRramView::showTitle() {
    CRramWnd* frame = frameOf(this);
    if (!frame) return;
    // No title from the monitor means the caption stays as it is.
    if (const auto title = monitor_->Title(kTitle.toStdString())) frame->setWindowTitle(QString::fromStdString(*title));
}

void CRramView::redrawAll() {
    ++fullRedraws_;
    viewport()->update();
}

void CRramView::refresh() {
    if (!skipped_.mayRead()) return;
    data_->ResetSamples();
    // While sampling is disabled or the target is loading, no read is made but the changed runs
    // are still invalidated. A failed read disables sampling, so the same error isn't shown at
    // every refresh; the clear command enables it again.
    if (sampler_->enabled() && !loading() && !data_->Sample()) {
        sampler_->disable();
        errors_.current();
        return;
    }
    redrawChangedRuns();
}

void CRramView::tick() {
    // The sample after the work is a refresh of its own.
    if (!skipped_.mayRead()) return;
    // Taken before the tick so that a log closed during it can be noticed below.
    const bool logging = Logging();
    const auto result =
        sampler_->tick(loading(), monitor_->ViewAddress(), [this] { return monitor_->ShownBytes(); });
    using Tick = qel::host::RramSampler::Tick;
    switch (result) {
    case Tick::Failed: errors_.current(); break;
    case Tick::FullRedraw: redrawAll(); break;
    case Tick::ChangedRuns:
        redrawChangedRuns();
        // The heading's corner shows the sampling interval, which belongs to no run and so has to
        // be invalidated separately.
        viewport()->update(QRect(0, 0, qel::host::kRramAddressColumn * charWidth_, lineHeight_));
        break;
    case Tick::Nothing: break;
    }
    // Open before and closed after means the tick itself ended the log, so the reason is shown.
    // This happens once, since the next tick starts with the log closed.
    if (logging && !Logging()) {
        errors_.ring();
        qel::ui::uiServices().messageBox(sampler_->log().why(), kTitle.toStdString(), qel::ui::Buttons::Ok,
                                         qel::ui::Icon::Warning);
    }
}

void CRramView::OnUpdate(CVqbDocView*, long hint, void*) {
    if (!created_) return;
    switch (hint) {
    case 1001:
        // A repeated start during a run is ignored, so the sampler isn't started twice.
        if (sampler_->running()) return;
        sampler_->started();
        showInterval_ = true;
        return;
    case 1002:
        // The sampler is stopped and the interval hidden before the read, so the paint that
        // follows already shows the stopped state.
        sampler_->stopped();
        showInterval_ = false;
        data_->SetMode(1);
        refresh();
        // The host ticks only while the target runs, so the stop's full
        // redraw (the heading without the interval) is drawn now.
        if (sampler_->takePendingRedraw()) redrawAll();
        return;
    case 1003: case 1004: case 1005: case 1006: case 1009: case 1010: case 1021: case 1025:
        data_->SetMode(1);
        refresh();
        return;
    case 1026:
        // The monitor takes up the new area first; afterMove() then reads its ranges and title.
        monitor_->AreaMoved();
        afterMove();
        return;
    case 1200:
        // The global font replaces this window's own, and saveSettings() will store it as the
        // window's font.
        applyFont(qel::host::globalDisplayFont());
        redrawAll();
        return;
    case 1204: tick(); return;
    default: return;
    }
}

qel::host::RramMonitor::CommandState CRramView::CommandState(std::uint32_t id) const {
    if (id == rram_cmd::kLogOn) return {!Logging(), false};
    if (id == rram_cmd::kLogOff) return {Logging(), false};
    return monitor_->State(id);
}

void CRramView::OnCommand(std::uint32_t id) {
    switch (id) {
    case rram_cmd::kFont:
        if (const auto choice = qel::host::chooseWindowFont(this, fontDescription_)) {
            applyFont(choice->font);
            redrawAll();
        }
        return;
    case rram_cmd::kAddress: OnAddress(); return;
    case rram_cmd::kArea: OnArea(); return;
    case rram_cmd::kColour: {
        CRramColorDlg dialog(this);
        // The dialog edits a copy, so cancelling leaves the view's colours untouched.
        dialog.m_Colors = m_Colors;
        if (dialog.DoModal() != QDialog::Accepted) return;
        m_Colors = dialog.m_Colors;
        redrawAll();
        return;
    }
    case rram_cmd::kSampling: {
        CRramSamplingDlg dialog(this);
        dialog.m_nPeriod = sampler_->period();
        // Errors another way than the error module's are never fatal.
        if (errorsOverride())
            dialog.SetErrorDisplay([errors = errors_](int number) {
                if (number) errors.number(number);
                else errors.current();
                return 1;
            });
        if (dialog.DoModal() == QDialog::Accepted) sampler_->setPeriod(dialog.m_nPeriod);
        return;
    }
    case rram_cmd::kClear: {
        const auto& core = coreFunctions();
        // A core without the entry point is treated like a failed clear.
        if (!core.IN1_Clear_rram || core.IN1_Clear_rram() != 1) {
            errors_.current();
            return;
        }
        // Must come before refresh(), which skips the read while sampling is disabled.
        sampler_->enable();
        refresh();
        return;
    }
    case rram_cmd::kRefresh: refresh(); return;
    case rram_cmd::kLogOn: {
        if (Logging()) return;
        const auto file = qel::host::chooseSaveFile(this, {"", "RAM Data Files (*.ram)|*.ram||", "*.ram", {}});
        if (!file) return;
        // The default extension where the name has none.
        const std::filesystem::path path(*file);
        // So "data" becomes "data.ram", while "data.txt" keeps its own extension.
        StartLog(path.has_extension() ? path.string() : path.string() + ".ram");
        return;
    }
    case rram_cmd::kLogOff: sampler_->log().close(); return;
    default:
        // False means there is nothing to lay out or draw again.
        if (!monitor_->Command(id)) return;
        layoutRows();
        redrawAll();
        return;
    }
}

bool CRramView::StartLog(const std::string& file) {
    if (sampler_->log().open(file)) return true;
    errors_.ring();
    qel::ui::uiServices().messageBox(sampler_->log().why(), kTitle.toStdString(), qel::ui::Buttons::Ok,
                                     qel::ui::Icon::Warning);
    return false;
}

CRramView::MoveResult CRramView::moveToAddress(std::uint32_t address) {
    using Kind = qel::host::RramMonitor::AddressMove::Kind;
    // The plan settles which case applies; the area or position changes only in the AskBase and
    // Move cases below.
    const auto move = monitor_->PlanAddress(address);
    switch (move.kind) {
    case Kind::OutOfRange: errors_.number(1401); return MoveResult::Again;
    case Kind::MapFailed: errors_.current(); return MoveResult::Again;
    case Kind::AskBase: {
        const auto answer = qel::ui::uiServices().messageBox(monitor_->BaseQuestion(move.base), kTitle.toStdString(),
                                                             qel::ui::Buttons::OkCancel, qel::ui::Icon::Information);
        // Nothing has moved yet at this point, so cancelling leaves the area as it was.
        if (answer != qel::ui::Answer::Ok) return MoveResult::Cancelled;
        if (!monitor_->SetArea(move.base)) errors_.current();
        break;
    }
    case Kind::Move: monitor_->MoveTo(move.address); break;
    }
    afterMove();
    return MoveResult::Done;
}

void CRramView::OnAddress() {
    while (true) {
        // Each round starts from the view's present address, not from the text that was turned
        // down.
        CDispAddressDlg dialog(static_cast<std::int32_t>(monitor_->ViewAddress()), this);
        dialog.SetErrors(errors_);
        if (dialog.DoModal() != QDialog::Accepted) return;
        // Cancelling the new base asks for the address again.
        if (moveToAddress(dialog.m_dwAddress) == MoveResult::Done) return;
    }
}

void CRramView::OnArea() {
    using Kind = qel::host::RramMonitor::AddressMove::Kind;
    const auto& core = coreFunctions();
    // Kept outside the loop so that a rejected entry comes back in the next dialog for correction,
    // unlike in OnAddress().
    QString text = QString::fromStdString(monitor_->AddressText(monitor_->AreaStart()));
    while (true) {
        CRramAddressDlg dialog(this);
        dialog.m_strAddress = text;
        if (dialog.DoModal() != QDialog::Accepted) return;
        text = dialog.m_strAddress;
        std::uint32_t address = 0;
        const std::string typed = text.toStdString();
        if (!core.EXP_Eval || core.EXP_Eval(typed.c_str(), 16, 0, &address) != 1) {
            errors_.current();
            errors_.ring();
            continue;
        }
        const auto move = monitor_->PlanArea(address);
        if (move.kind == Kind::MapFailed) {
            errors_.current();
            continue;
        }
        if (move.kind == Kind::OutOfRange) {
            errors_.number(1401);
            continue;
        }
        // Errors in the typed address ask again, but a failure to set the planned area ends the
        // command.
        if (!monitor_->SetArea(move.base)) {
            errors_.current();
            return;
        }
        afterMove();
        // Other memory is now shown, so redrawing changed runs alone would not be enough.
        redrawAll();
        return;
    }
}
