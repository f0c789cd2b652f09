/*
 * Joins the watch model to its window: the constructor gives the model a clock, a read gate and
 * repaint callbacks, and the view answers the model's prompts with modal dialogs. Opening loads
 * settings, font and the automatic file in turn, and closing writes them back once. Font and size
 * changes pass through UpdateGeometry, which tells the model how much fits. The model's scroll
 * ranges return to the scroll bars, and a user's scrolling goes from the bars to the model.
 */
#include "host/datawin/asmwatch/watch_view.h"

#include "host/datawin/asmwatch/asm_watch_settings.h"
#include "host/datawin/asmwatch/watch_point_path.h"
#include "host/datawin/asmwatch/watch_wnd.h"
#include "host/datawin/dialogs/add_watch_dlg.h"
#include "host/datawin/dialogs/bit_add_watch_dlg.h"
#include "host/datawin/dialogs/set_watch_dlg.h"
#include "host/datawin/posted_call.h"
#include "host/datawin/rram/rram_address_dlg.h"
#include "host/datawin/rram/rram_color_dlg.h"
#include "host/datawin/rram/rram_sampling_dlg.h"
#include "host/datawin/window_settings.h"
#include "host/frame/app/core_functions.h"
#include "host/frame/errors/err_functions.h"
#include "host/frame/mainframe/main_frame.h"
#include "host/frame/views/dropped_files.h"
#include "host/frame/views/option_menu.h"
#include "host/frame/views/font_description.h"
#include "host/frame/views/vqb_core_wnd.h"
#include "host/frame/app/vqb_core_app.h"
#include "platform/system/tick_count.h"
#include "platform/ui/ui_services.h"

#include <QPointer>
#include <QFontMetrics>
#include <QScrollBar>

#include <filesystem>

using qel::host::AsmWatchModel;
using qel::host::coreFunctions;

namespace {
CWatchView* g_currentWatchView = nullptr;

}  // namespace

// The callbacks capture this and look up model_ or clock_ when they run. That lets skipped_ be
// built before the model exists, and lets SetClock replace the clock without rebuilding the model.
CWatchView::CWatchView(QWidget* parent)
    : CCoreView(parent), clock_([] { return qel::system::tickCount(); }),
      skipped_(qel::host::postedTo(this), [this] { model_->ReadAgain(); }) {
    model_ = std::make_unique<AsmWatchModel>(coreFunctions(), *this, qel::host::standardDialogErrors(),
                                             [this] { return clock_(); });
    model_->setCurrentErrorDisplay([] { return ERR_DispErrMsg(); });
    model_->setAutomaticFile([] { return qel::host::GetWatchPointPath(coreFunctions()); });
    // The model asks skipped_ before reading, and a read put off there comes back through the
    // ReadAgain callback given above.
    model_->setReadGate([this] { return skipped_.mayRead(); });
    qel::host::AsmWatchRepaints repaints;
    repaints.rows = [this] {
        viewport()->update();
        emit CommandStatesChanged();
    };
    repaints.everything = [this] {
        UpdateGeometry();
        viewport()->update();
        emit CommandStatesChanged();
    };
    // Rows arrive as model indexes, but CellRect counts from the top visible row: with topRow() at
    // 5, row 7 is drawn at position 2. The signal still carries the model index.
    repaints.dataCells = [this](const std::vector<int>& rows) {
        QList<int> sampled;
        for (int row : rows) {
            viewport()->update(CellRect(row - model_->topRow(), kData));
            sampled.push_back(row);
        }
        emit DataCellsSampled(sampled);
    };
    repaints.ranges = [this] { UpdateScrollBars(); };
    model_->setRepaints(repaints);
    // The first view keeps the place: a second one made while it lives does not become Current().
    if (!g_currentWatchView) g_currentWatchView = this;
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setMouseTracking(true);
    // Must follow the model's creation, since ApplyFont ends in UpdateGeometry, which uses model_.
    ApplyFont(qel::host::globalDisplayFont());
}

// Covers a view destroyed without a close event. The model is still alive here because members are
// destroyed after this body, and saved_ makes the call do nothing if the close already saved.
CWatchView::~CWatchView() {
    SaveOnClose();
    if (g_currentWatchView == this) g_currentWatchView = nullptr;
}

CWatchView* CWatchView::Current() { return g_currentWatchView; }

// An empty function is ignored, so clock_ stays callable. Sampling restarts because times taken
// from the old clock need not compare with those of the new one.
void CWatchView::SetClock(std::function<std::uint32_t()> clock) {
    if (!clock) return;
    clock_ = std::move(clock);
    model_->restartSampling();
}

void CWatchView::OnInitialUpdate() {
    CCoreView::OnInitialUpdate();
    CVqbCoreWnd* frame = nullptr;
    // Stops at the nearest enclosing frame. It stays null when the view has no such parent, so the
    // uses of frame below test for it or cast it with qobject_cast, which accepts null.
    for (QWidget* up = parentWidget(); up && !frame; up = up->parentWidget()) frame = qobject_cast<CVqbCoreWnd*>(up);
    if (auto* watch = qobject_cast<CWatchWnd*>(frame)) watch->ConnectToolBar();
    if (frame) frame->installEventFilter(this);
    // The frame was made before it held this view: a first window gets the
    // view's size.
    if (frame && !frame->HasSavedSize()) frame->resize(frame->sizeHint());
    // Sampling runs on the main window's run-poll clock.
    if (auto* main = qobject_cast<qel::host::CMainFrame*>(qel::host::mainWindowOf(this))) {
        // The lambda is kept in clock_ and could outlive the main window. The guarded pointer
        // turns null then, and the system tick count takes over.
        QPointer<qel::host::CMainFrame> guarded(main);
        SetClock([guarded] { return guarded ? guarded->now() : qel::system::tickCount(); });
    }
    CWatchWnd::TrimWindowMenu();
    // Fills section_ and key_, which both the settings and the font below are read from, so it has
    // to come first.
    qel::host::openingSection(frame, QStringLiteral("WatchWindow"), section_, key_);
    qel::host::LoadAsmWatchSettings(*model_, section_.toStdString(), key_.toStdString());
    // Starts from the font in use, which the constructor took from the global display font, and
    // lets readWindowFont change it.
    qel::FontDescription font = fontDescription_;
    qel::host::readWindowFont(section_, key_, font);
    ApplyFont(font);
    model_->loadAutomaticFile();
}

// Reached from the frame's close, the view's own close and the destructor. The flag is set before
// any writing, so whichever comes first saves and the later ones return at once.
void CWatchView::SaveOnClose() {
    if (saved_) return;
    saved_ = true;
    model_->saveAutomaticFile();
    qel::host::forEachClosingSection(this, QStringLiteral("WatchWindow"), [this](const QString& section, const QString& key) {
        qel::host::SaveAsmWatchSettings(*model_, section.toStdString(), key.toStdString());
        qel::host::writeWindowFont(section, key, fontDescription_);
    });
}

// Only watches: the event still goes to the base class, so saving does not hold up the frame's
// close.
bool CWatchView::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Close && qobject_cast<CVqbCoreWnd*>(watched)) SaveOnClose();
    return CCoreView::eventFilter(watched, event);
}

void CWatchView::closeEvent(QCloseEvent* event) {
    SaveOnClose();
    CCoreView::closeEvent(event);
}

void CWatchView::OnUpdate(CVqbDocView*, long hint, void*) {
    // Hint 1200 is dealt with by the view and does not reach the model. It replaces the window's
    // own font with the global display font.
    if (hint == 1200) {
        ApplyFont(qel::host::globalDisplayFont());
        viewport()->update();
        return;
    }
    model_->OnUpdate(static_cast<std::int32_t>(hint));
}

// The font belongs to the view, so this one command is handled here and the others go to the
// model.
void CWatchView::OnCommand(std::uint32_t id) {
    if (id == qel::host::asm_watch_command::kFont) {
        OnFont();
        return;
    }
    model_->run(id);
}

void CWatchView::AddAsmWatch(const QString& text) { model_->AddAsmWatch(text.toStdString()); }
void CWatchView::AddBitAsmWatch(const QString& text) { model_->AddBitAsmWatch(text.toStdString()); }
// A null file name becomes an empty string, as std::string must not be built from a null pointer.
void CWatchView::SaveWatchPoints(const char* file) { model_->SaveWatchPoints(file ? file : ""); }
void CWatchView::LoadWatchPoints(const char* file) { model_->LoadWatchPoints(file ? file : ""); }
QString CWatchView::GetWatchPointPath() const { return QString::fromStdString(model_->GetWatchPointPath()); }

bool CWatchView::event(QEvent* event) {
    if (event->type() == qel::host::DropFilesEvent::kType) {
        const auto& files = static_cast<qel::host::DropFilesEvent*>(event)->files();
        // Only the first of several dropped files is loaded. The event counts as handled even when
        // the list is empty.
        if (!files.isEmpty()) model_->LoadWatchPoints(files.front().toStdString());
        return true;
    }
    return CCoreView::event(event);
}

// ---- font and geometry ---------------------------------------------------

void CWatchView::ApplyFont(const qel::FontDescription& description) {
    fontDescription_ = description;
    font_ = qel::host::fontFromDescription(description);
    const QFontMetrics metrics(font_);
    // Both sizes are kept at 1 or more because the geometry code divides by them.
    charWidth_ = std::max(metrics.averageCharWidth(), 1);
    rowHeight_ = std::max(metrics.height() + metrics.leading(), 1);
    UpdateGeometry();
}

void CWatchView::OnFont() {
    if (const auto choice = qel::host::chooseWindowFont(this, fontDescription_)) {
        ApplyFont(choice->font);
        viewport()->update();
    }
}

// One row height is taken off for the header, and a partly visible row is not counted: a viewport
// of 180 pixels with 16-pixel rows gives (180 - 16) / 16 = 10.
int CWatchView::VisibleRows() const { return std::max((viewport()->height() - rowHeight_) / rowHeight_, 0); }

// Lays the columns edge to edge. With 8-pixel characters, no address column and an expression
// width of 20, Expression spans 0 to 160, Size 160 to 216 and Radix 216 to 272, and Data takes the
// rest. A hidden Address or Size column has equal left and right edges, so callers can still index
// it.
std::array<CWatchView::Column, 5> CWatchView::Columns() const {
    const auto& layout = model_->layout();
    std::array<Column, 5> columns{};
    int x = 0;
    if (layout.addressShown) {
        columns[kAddress] = {x, x + model_->addressWidth() * charWidth_};
        x = columns[kAddress].right;
    }
    columns[kExpression] = {x, x + layout.expressionWidth * charWidth_};
    x = columns[kExpression].right;
    columns[kSize] = {x, layout.sizeShown ? x + 7 * charWidth_ : x};
    x = columns[kSize].right;
    columns[kRadix] = {x, x + 7 * charWidth_};
    x = columns[kRadix].right;
    // In a viewport narrower than the other columns, Data shrinks to zero width instead of getting
    // a right edge left of its start.
    columns[kData] = {x, std::max(viewport()->width(), x)};
    return columns;
}

QSize CWatchView::sizeHint() const {
    // Uses only the left edge of Data, since its right edge depends on the present viewport width.
    const int width = Columns()[kData].left + (model_->dataWidth() + 2) * charWidth_;
    return QSize(width + 2 * frameWidth() + verticalScrollBar()->sizeHint().width(),
                 11 * rowHeight_ + 2 * frameWidth() + horizontalScrollBar()->sizeHint().height());
}

QRect CWatchView::CellRect(int row, ColumnIndex column) const {
    const Column c = Columns()[column];
    // The added 1 skips the header, so row 0 starts one row height down.
    return QRect(c.left, rowHeight_ * (row + 1), c.right - c.left, rowHeight_);
}

// Needed after anything that moves columns or changes the room for rows, so that the model works
// with the current character and row counts.
void CWatchView::UpdateGeometry() {
    const auto columns = Columns();
    model_->setDataColumnChars((columns[kData].right - columns[kData].left) / charWidth_);
    model_->setVisibleRows(VisibleRows());
}

void CWatchView::UpdateScrollBars() {
    // Setting a range or value can make Qt call scrollContentsBy at once. Without the flag, a
    // horizontal bar not yet brought up to date would push its old value back into the model.
    syncingBars_ = true;
    verticalScrollBar()->setRange(0, model_->verticalRange());
    verticalScrollBar()->setPageStep(std::max(model_->visibleRows(), 1));
    verticalScrollBar()->setValue(model_->topRow());
    horizontalScrollBar()->setRange(0, model_->horizontalRange());
    horizontalScrollBar()->setValue(model_->dataOffset());
    syncingBars_ = false;
}

// Ignores the pixel deltas and compares each bar with the model, so only the direction that moved
// is passed on. The base class is not called, so the viewport's pixels are not shifted.
void CWatchView::scrollContentsBy(int, int) {
    if (syncingBars_) return;
    if (verticalScrollBar()->value() != model_->topRow())
        model_->scrollVertical(AsmWatchModel::Scroll::Thumb, verticalScrollBar()->value());
    if (horizontalScrollBar()->value() != model_->dataOffset())
        model_->scrollHorizontal(AsmWatchModel::Scroll::Thumb, horizontalScrollBar()->value());
}

void CWatchView::resizeEvent(QResizeEvent* event) {
    CCoreView::resizeEvent(event);
    UpdateGeometry();
}

// ---- prompts -------------------------------------------------------------

std::optional<qel::host::AddWatchAnswer> CWatchView::addWatch(const std::string& expression) {
    // The prompts share one pattern: fill the dialog's members, run it, and copy the members out
    // on acceptance. Cancelling returns nullopt, which the caller can tell from an accepted but
    // empty answer.
    CAddWatchDlg dialog(this);
    dialog.m_strExpression = QString::fromStdString(expression);
    if (dialog.DoModal() != QDialog::Accepted) return std::nullopt;
    return qel::host::AddWatchAnswer{dialog.m_strExpression.toStdString(),
                                     static_cast<qel::host::WatchSizeCode>(dialog.m_nSizeCode),
                                     static_cast<qel::host::WatchRadix>(dialog.m_nRadix)};
}

std::optional<qel::host::BitAddWatchAnswer> CWatchView::bitAddWatch(const std::string& symbol) {
    CBitAddWatchDlg dialog(this);
    dialog.m_strBitSymbol = QString::fromStdString(symbol);
    if (dialog.DoModal() != QDialog::Accepted) return std::nullopt;
    return qel::host::BitAddWatchAnswer{dialog.m_nForm, dialog.m_strBitSymbol.toStdString(),
                                        dialog.m_strBit.toStdString(), dialog.m_strAddress.toStdString(),
                                        static_cast<qel::host::WatchSizeCode>(dialog.m_nSizeCode)};
}

std::optional<std::int32_t> CWatchView::setValue(std::int32_t rangeKind, std::int32_t inputRadix) {
    CSetWatchDlg dialog(rangeKind, inputRadix, this);
    if (dialog.DoModal() != QDialog::Accepted) return std::nullopt;
    return dialog.m_lValue;
}

// Anything but OK, including closing the box, counts as a refusal.
bool CWatchView::confirmDeleteAll() {
    return qel::ui::uiServices().messageBox("Do you really delete all?", "Delete All", qel::ui::Buttons::OkCancel,
                                            qel::ui::Icon::Warning) == qel::ui::Answer::Ok;
}

std::optional<std::string> CWatchView::ramMonitorArea(const std::string& start) {
    CRramAddressDlg dialog(this);
    dialog.m_strAddress = QString::fromStdString(start);
    if (dialog.DoModal() != QDialog::Accepted) return std::nullopt;
    return dialog.m_strAddress.toStdString();
}

std::optional<qel::host::AccessColours> CWatchView::accessColours(const qel::host::AccessColours& colours) {
    CRramColorDlg dialog(this);
    dialog.m_Colors = colours;
    if (dialog.DoModal() != QDialog::Accepted) return std::nullopt;
    // update() only schedules a paint, so the drawing happens after this function has returned the
    // new colours.
    viewport()->update();
    return dialog.m_Colors;
}

std::optional<std::int32_t> CWatchView::samplingPeriod(std::int32_t milliseconds) {
    CRramSamplingDlg dialog(this);
    dialog.m_nPeriod = milliseconds;
    if (dialog.DoModal() != QDialog::Accepted) return std::nullopt;
    return dialog.m_nPeriod;
}

namespace {
constexpr const char* kWatchFileFilter = "ASM Watch Point Files (*.wpt)|*.wpt||";
}  // namespace

std::optional<std::string> CWatchView::saveFile() {
    const auto file = qel::host::chooseSaveFile(this, {"Save ASM Watch Point", kWatchFileFilter, "*.wpt", {}});
    if (!file) return std::nullopt;
    // The default extension where the name has none.
    const std::filesystem::path path(*file);
    // Any extension the user typed is kept: "points" becomes "points.wpt", but "points.txt" stays
    // as it is.
    return path.has_extension() ? path.string() : path.string() + ".wpt";
}

std::optional<std::string> CWatchView::loadFile() {
    return qel::host::chooseExistingFile(this, {"Load ASM Watch Point", kWatchFileFilter, "*.wpt", {}});
}
