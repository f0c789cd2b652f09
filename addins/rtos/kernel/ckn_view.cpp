/*
 * Joins the kernel view model to a Qt scroll area: input events and commands go to the model, and
 * painting, scroll bars and the frame's status fields are filled from what it answers. A change
 * that may alter the layout goes through the same steps: update the model, give it the viewport
 * size with OnSize, set the scroll bars, then ask for a repaint. OnDraw uses the column positions
 * and line height the model then holds, so the font metrics have to reach it before anything is
 * laid out. Font and model settings are read once on opening and saved when the frame closes or
 * the view is destroyed.
 */
#include "addins/rtos/kernel/ckn_view.h"

#include "addins/rtos/kernel/ckn_wnd.h"
#include "addins/rtos/kernel/task_context_dlg.h"
#include "addins/rtos/kernel/tip_popup.h"
#include "addins/rtos/library/rtos_library.h"
#include "host/frame/app/run_state.h"
#include "host/frame/app/vqb_core_app.h"
#include "host/frame/controls/draw_3d.h"
#include "host/frame/errors/err_functions.h"
#include "host/frame/profile/profile_functions.h"
#include "addins/rtos/views/view_fonts.h"
#include "addins/rtos/views/view_input.h"
#include "addins/rtos/views/view_paint.h"
#include "host/frame/views/font_description.h"

#include <QApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPalette>
#include <QScrollBar>

using namespace qel::rtos;

namespace {

// The view's settings live in the application's profile.
class ProfileStore final : public SettingsStore {
public:
    // A key that is not in the profile reads as an empty string, the default passed here.
    std::string read(const std::string& section, const std::string& key) override {
        return AfxGetProfileString(section.c_str(), key.c_str(), "");
    }
    void write(const std::string& section, const std::string& key, const std::string& value) override {
        AfxWriteProfileString(section.c_str(), key.c_str(), value.c_str(), nullptr);
    }
};

}  // namespace

// Mouse tracking is switched on because the task tip needs moves that come with no button pressed,
// which Qt otherwise does not deliver. The strong focus policy lets a click or the Tab key bring
// the keyboard to the view.
CKnView::CKnView(QWidget* parent) : CCoreView(parent) {
    setObjectName(QStringLiteral("CKnView"));
    model_ = std::make_unique<KernelViewModel>(coreKernelTarget());
    tip_ = std::make_unique<TipPopup>(viewport());
    viewport()->setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) {
        // SetScrollBars moves the bars itself, and that raises valueChanged again. The flag drops
        // those echoes, so only a move of the bar from elsewhere reaches the model as a thumb
        // position.
        if (settingBars_) return;
        if (model_->VScroll(kThumb, value) != 0) viewport()->update();
        SetScrollBars();
    });
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) {
        if (settingBars_) return;
        if (model_->HScroll(kThumb, value) != 0) viewport()->update();
        SetScrollBars();
    });
}

// Saving has to happen in the body, while the model and the font description still exist. It
// covers a view that goes away without its frame having received a close event.
CKnView::~CKnView() {
    SaveOnClose();
    tip_.reset();
}

// Null when no CKnWnd encloses the view, so callers test the result before using it.
CKnWnd* CKnView::Frame() const { return enclosingFrame<CKnWnd>(this); }

QWidget* CKnView::TipWidget() const { return tip_->widget(); }

// Keeps the description as well as the font, since the font dialog starts from it and SaveOnClose
// writes it. This does not lay anything out: callers follow it with Relayout, or with the layout
// steps of OnInitialUpdate.
void CKnView::ApplyFont(const qel::FontDescription& description) {
    fontDescription_ = description;
    CreateViewFont();
}

// The grid cell is the average character width by the font height plus leading: a height of 15 and
// a leading of 1 give lines of 16 pixels. The tip takes the same font, so its text matches the
// rows.
void CKnView::CreateViewFont() {
    font_ = qel::host::fontFromDescription(fontDescription_);
    const QFontMetrics metrics(font_);
    model_->SetMetrics(metrics.averageCharWidth(), metrics.height() + metrics.leading());
    tip_->setFont(font_);
}

// For use after a font change. The columns are recalculated from the new metrics before the model
// gets the viewport size, and the scroll bars come last because they show the outcome of both.
void CKnView::Relayout() {
    model_->CalcColumnPixelWidths();
    model_->LayoutColumns();
    model_->OnSize(viewport()->width(), viewport()->height(), vqbApp().IsInitial() != 0);
    SetScrollBars();
    viewport()->update();
}

// The order matters: the common font is set first because it is the base handed to
// readOwnViewFont, and the settings are loaded before the frame is told the mode, so that it opens
// with the bar of the saved mode.
void CKnView::OnInitialUpdate() {
    CKnWnd* frame = Frame();
    // The common display font, then the window's own settings.
    ApplyFont(openingViewFont());
    if (frame) {
        place_.Choose(*frame);
        // Lets eventFilter see the frame's close event and save while the frame is still there.
        frame->installEventFilter(this);
    }
    // Without a place to read from, the common font and the model's own defaults stay in force.
    if (place_.IsSet()) {
        if (const auto own = readOwnViewFont(place_.Section(), place_.Key(), fontDescription_)) ApplyFont(*own);
        ProfileStore store;
        model_->LoadSettings(store, place_.Section().toStdString(), place_.Key().toStdString());
    }
    if (frame) {
        frame->SetViewMode(model_->Mode(), model_->ModeBar(model_->Mode()).shown);
        frame->ConnectToolBar();
        if (!frame->HasSavedSize()) frame->resize(QSize(640, 300));
    }
    model_->CalcColumnPixelWidths();
    model_->LayoutColumns();

    std::int32_t state = 0;
    // The return value tells whether the run state could be asked, and state holds the answer. The
    // result is tested only after Initialize, so the model is set up and the status texts are
    // filled even when the query fails.
    const int asked = VQB_Check_run(&state, 0);
    model_->Initialize(vqbApp().GetDocument(), false);
    if (!asked) {
        ERR_DispErrMsg();
        UpdateStatusTexts();
        return;
    }
    // Only a target that is already stopped gives the model this update on opening. Otherwise the
    // model stays as Initialize left it until a later OnUpdate.
    if (state == qel::host::kTargetStopped) model_->OnUpdate(1002);
    UpdateStatusTexts();
    Relayout();
    emit CommandStatesChanged();
    CCoreView::OnInitialUpdate();
}

void CKnView::OnUpdate(CVqbDocView*, long hint, void*) {
    // The common font is fetched for hint 1200 only and replaces the window's own font. The hint
    // still goes on to the model below, whose answer decides whether the rest is refreshed.
    if (const auto common = hint == 1200 ? commonViewFont() : std::nullopt) {
        ApplyFont(*common);
        Relayout();
    }
    if (!model_->OnUpdate(hint)) return;
    // The tip describes a row as it was before the update, so it must not stay over the new
    // contents.
    tip_->hide();
    UpdateStatusTexts();
    model_->OnSize(viewport()->width(), viewport()->height(), vqbApp().IsInitial() != 0);
    SetScrollBars();
    viewport()->update();
    emit CommandStatesChanged();
}

// All four fields are written whatever the mode, so a hidden bar is already up to date when a
// change of mode shows it.
void CKnView::UpdateStatusTexts() {
    CKnWnd* frame = Frame();
    if (!frame) return;
    const StatusTexts texts = model_->Status();
    frame->SetRunTaskText(QString::fromStdString(texts.runTask));
    frame->SetRemainHandlerText(QString::fromStdString(texts.remainHandler));
    frame->SetPriRunTaskText(QString::fromStdString(texts.priorityRunTask));
    frame->SetPriorityCountText(QString::fromStdString(texts.priorityCount));
}

void CKnView::ShowModeStatusBar() {
    CKnWnd* frame = Frame();
    if (!frame) return;
    const BarChoice bars = model_->Bars();
    bars.run ? frame->ShowRunBar() : frame->HideRunBar();
    bars.alarm ? frame->ShowAlhBar() : frame->HideAlhBar();
    bars.priority ? frame->ShowPriBar() : frame->HidePriBar();
}

void CKnView::SetScrollBars() {
    // While this is set, the valueChanged handlers ignore the values written here. Without it each
    // write would come back to the model as a scroll and call this method again.
    settingBars_ = true;
    const int queue = model_->QueueColumn();
    showScrollBar(*this, Qt::Horizontal, model_->HScrollBar(),
                  queue >= 0 ? model_->Column(model_->Mode(), queue).width : 1);
    showScrollBar(*this, Qt::Vertical, model_->VScrollBar(), model_->VisibleRows());
    settingBars_ = false;
}

// Serves both the shared menu and the tool bar. Mode commands are numbered in a row, so kModeFirst
// + 2 selects mode 2. A disabled mode or status bar command returns early, without the signal that
// makes the command states be read again.
void CKnView::OnCommand(std::uint32_t id) {
    using namespace kn_command;
    if (id >= kModeFirst && id < kModeFirst + kViewModes) {
        if (!model_->State(id).enabled) return;
        // A new mode has its own columns and rows, so the status bar, tip, size, scroll bars and
        // picture all follow it. When SetMode reports no change, none of this is done.
        if (model_->SetMode(static_cast<int>(id - kModeFirst))) {
            ShowModeStatusBar();
            tip_->hide();
            model_->OnSize(viewport()->width(), viewport()->height(), vqbApp().IsInitial() != 0);
            SetScrollBars();
            viewport()->update();
        }
    } else if (id == kStatusBar) {
        if (!model_->State(id).enabled) return;
        model_->ToggleStatusBar();
        ShowModeStatusBar();
    } else if (id == kContext) {
        if (model_->State(id).enabled) OpenContext(std::nullopt);
    } else if (id == kFont) {
        if (const auto choice = vqbApp().Prompt().chooseFont(fontDescription_)) {
            ApplyFont(choice->font);
            Relayout();
        }
    }
    emit CommandStatesChanged();
}

// The reader borrows the model's info and task data instead of owning them. exec returns only when
// the dialog has closed, so the reader and the dialog can both live on the stack.
void CKnView::OpenContext(std::optional<std::uint32_t> task) {
    TaskContextReader reader;
    reader.Init(vqbApp().GetDocument(), &model_->Info(), &model_->Tasks());
    CTaskContextDlg dialog(reader, font_, task, nullptr);
    dialog.exec();
}

void CKnView::resizeEvent(QResizeEvent* event) {
    CCoreView::resizeEvent(event);
    model_->OnSize(viewport()->width(), viewport()->height(), vqbApp().IsInitial() != 0);
    SetScrollBars();
    viewport()->update();
}

// Left and Right scroll the queue text by one step through the line codes of HScroll. A key
// handled here is not passed to the base class even if nothing moved, for instance at the end of
// the range.
void CKnView::keyPressEvent(QKeyEvent* event) {
    int moved = 0;
    if (const auto code = rowScrollCode(event->key())) {
        moved = model_->VScroll(static_cast<ScrollCode>(*code), 0);
    } else if (event->key() == Qt::Key_Left) {
        moved = model_->HScroll(kLineUp, 0);
    } else if (event->key() == Qt::Key_Right) {
        moved = model_->HScroll(kLineDown, 0);
    } else {
        CCoreView::keyPressEvent(event);
        return;
    }
    if (moved != 0) {
        SetScrollBars();
        viewport()->update();
    }
}

void CKnView::mouseMoveEvent(QMouseEvent* event) {
    const QPoint p = event->position().toPoint();
    followColumnDrag(*this, *model_, p);
    // The queue column of the modes whose rows name tasks.
    int left = 0;
    int right = 0;
    const int mode = model_->Mode();
    // The time-out queue mode has its tip column fixed at 1; other modes use the model's queue
    // column. A negative index means there is none, and the bounds then stay 0 and 0.
    const int queue = mode == kModeTimeoutQueue ? 1 : model_->QueueColumn();
    if (queue >= 0) {
        left = model_->Column(mode, queue).left;
        right = model_->Column(mode, queue).right;
    }
    // A tip that is still showing gets the move even when no hot spots are left, so it can react
    // to the pointer leaving its text.
    if (model_->Tip().GetHotSpotCount() > 0 || tip_->shown()) {
        model_->Tip().OnMouseMove(*tip_, p.x(), p.y(), left, right);
    }
    CCoreView::mouseMoveEvent(event);
}

void CKnView::mousePressEvent(QMouseEvent* event) {
    const QPoint p = event->position().toPoint();
    // The repaint makes OnDraw show the drag border as soon as the drag begins.
    if (event->button() == Qt::LeftButton && model_->BeginDrag(p.x(), p.y())) viewport()->update();
    CCoreView::mousePressEvent(event);
}

// Ending a drag may have changed a column's width, which the horizontal scroll bar depends on.
void CKnView::mouseReleaseEvent(QMouseEvent* event) {
    if (model_->Dragging()) {
        model_->EndDrag();
        SetScrollBars();
        viewport()->update();
    }
    CCoreView::mouseReleaseEvent(event);
}

void CKnView::mouseDoubleClickEvent(QMouseEvent* event) {
    const QPoint p = event->position().toPoint();
    if (const auto task = model_->TaskAtLine(p.y())) {
        model_->SetHighlight(p.y() / std::max(model_->LineHeight(), 1));
        // Paints at once, so the row is already inverted when the modal dialog opens. The
        // highlight is removed after the dialog closes.
        viewport()->repaint();
        OpenContext(task);
        model_->SetHighlight(std::nullopt);
        viewport()->update();
    }
    CCoreView::mouseDoubleClickEvent(event);
}

// Only observes the close event. The base class still decides what is returned, so the frame
// closes as usual.
bool CKnView::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Close && qobject_cast<CKnWnd*>(watched)) SaveOnClose();
    return CCoreView::eventFilter(watched, event);
}

void CKnView::SaveOnClose() {
    place_.SaveOnce(Frame(), [this](const QString& section, const QString& key) {
        writeOwnViewFont(section, key, fontDescription_);
        ProfileStore store;
        model_->SaveSettings(store, section.toStdString(), key.toStdString());
    });
}

void CKnView::OnDraw(QPainter* painter) {
    painter->setFont(font_);
    DrawHeader(*painter);
    DrawRows(*painter);
    // The tip's hot spots are those of the rows just drawn.
    TaskTip& tip = model_->Tip();
    tip.SetHotSpots(model_->HotSpotsShown());
    if (tip.GetHotSpotCount() > 0) {
        tip.LayoutHotSpots(model_->QueueTextLeft(), model_->TopRow(), model_->CharWidth(), model_->LineHeight());
    }
    // Drawn last because the cells are filled with a background and would cover the border.
    if (model_->Dragging()) drawDragBorder(*painter, model_->DragPosition(), viewport()->height());
}

void CKnView::DrawHeader(QPainter& painter) {
    CDraw3D draw;
    const int mode = model_->Mode();
    for (int c = 0; c < model_->ColumnCount(mode); ++c) {
        const KernelViewColumn& column = model_->Column(mode, c);
        const QRect cell(column.left, 0, column.right - column.left, model_->LineHeight());
        // The columns of all modes stand in one flat table, and firstColumn is where a mode's own
        // begin: with firstColumn 5, column 2 takes its header from entry 7.
        const auto& info = kModeColumns[static_cast<std::size_t>(kModes[static_cast<std::size_t>(mode)].firstColumn + c)];
        draw.Draw3DButton(&painter, cell, QString::fromLatin1(info.header), 0, 0, this);
    }
}

// Here r counts screen lines from 1, below the header, and t counts table rows from the top row.
// With top row 10 and four visible rows, r runs from 1 to 5 and t from 10 to 14; the extra line
// covers one that is only partly visible.
void CKnView::DrawRows(QPainter& painter) {
    const int count = model_->RowCount();
    const QPalette colours = palette();
    const QColor text = colours.color(QPalette::WindowText);
    const QColor back = colours.color(QPalette::Base);
    const QFontMetrics metrics(font_);
    const int lineHeight = model_->LineHeight();
    const int charWidth = model_->CharWidth();
    const int mode = model_->Mode();
    const int queue = model_->QueueColumn();
    if (count == 0 || lineHeight == 0) return;
    int t = model_->TopRow();
    for (int r = 1; r <= model_->VisibleRows() + 1; ++r, ++t) {
        const bool inverted = mode == kModeTask && model_->Highlight() == r;
        const int y = r * lineHeight;
        const std::vector<std::string>* cells = model_->RowTexts(t);
        for (int c = 0; c < model_->ColumnCount(mode); ++c) {
            const KernelViewColumn& column = model_->Column(mode, c);
            const QRect cell(column.left, y, column.right - column.left, lineHeight);
            painter.fillRect(cell, inverted ? text : back);
            // The background is already filled at this point, so a row past the end of the table,
            // or one with fewer texts than columns, is left blank instead of keeping its old text.
            if (!cells || static_cast<std::size_t>(c) >= cells->size()) continue;
            painter.setPen(inverted ? back : text);
            int x = column.left + charWidth;
            if (c == queue) {
                // The queue text may start left of its column, never over
                // the other cells.
                painter.save();
                painter.setClipRect(cell);
                // The scroll position counts characters: position 3 with a character width of 8
                // moves the text 24 pixels to the left.
                x -= model_->HorizontalPosition() * charWidth;
                painter.drawText(x, y + metrics.ascent(), QString::fromStdString((*cells)[static_cast<std::size_t>(c)]));
                painter.restore();
                continue;
            }
            // drawText takes the baseline, not the top of the line, hence the added ascent.
            painter.drawText(x, y + metrics.ascent(), QString::fromStdString((*cells)[static_cast<std::size_t>(c)]));
        }
    }
}
