// What both panels share: the 3000 x 3000 canvas with its grid, the item
// controls placed on it, the edit modes with the tracker, rubber bands,
// keys, scrolling, copy and paste, the Load and Save commands and the
// automatic file. The input and output views add their items' controls,
// dialogs and target work.
#pragma once

#include "addins/guiio/library/guiio_core.h"
#include "addins/guiio/library/panel_ports.h"
#include "addins/guiio/model/panel_file_reader.h"
#include "addins/guiio/model/panel_file_writer.h"
#include "addins/guiio/model/panel_model.h"
#include "addins/guiio/view/panel_overlay.h"
#include "addins/guiio/view/panel_text_control.h"
#include "addins/guiio/window/panel_menus.h"
#include "host/frame/app/vqb_core_app.h"
#include "host/frame/errors/file_error.h"
#include "host/frame/views/core_scroll_view.h"
#include "host/frame/views/dropped_files.h"
#include "host/frame/views/vqb_core_wnd.h"
#include "platform/system/regular_file_stream.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QRubberBand>
#include <QScrollBar>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <type_traits>
#include <map>
#include <set>
#include <optional>
#include <string>
#include <vector>


namespace qel::guiio {

// The profile names a panel keeps its automatic file under.
struct PanelProfileNames {
    QString section;
    QString key;
};

// The non-template half: the file and profile work both panels share.
namespace panel_files {
// The automatic file, key + "GUIFile" of the section (else the default),
// in the folder of the user's files: where the panel writes it.
std::filesystem::path automaticFile(const PanelProfileNames& names, const char* defaultName);
// Where the panel reads it: as written, or the one the user kept in the
// program's folder before while the user's folder has none.
std::filesystem::path automaticFileToRead(const PanelProfileNames& names, const char* defaultName);
QString profileText(const QString& section, const QString& key);
void writeProfileText(const QString& section, const QString& key, const QString& value);
// The section and key while the window opens, and those it saves under
// when it closes (the kind's, then at a quit the resume entry's too).
PanelProfileNames openingNames(CVqbCoreWnd* frame);
// The kind's names and the window's resume names.
struct FrameNames {
    std::optional<PanelProfileNames> kind;
    std::optional<PanelProfileNames> resume;
};
FrameNames namesOf(CVqbCoreWnd* frame);
std::vector<PanelProfileNames> closingNames(const FrameNames& names);
// Copies a file that did not read to its end to "<name>.bak", unless a
// copy is there already: a later bad file never replaces an earlier one.
// True when the copy was made now.
bool keepBackup(const std::filesystem::path& file);
// Tells the user once that lines from `firstLine` on (count of them) were
// not read and stay in the file.
void nameUnreadLines(const std::string& file, std::size_t firstLine, std::size_t count, bool copied);
// Tells in one message that the file was refused whole for a line too long
// to keep.
void nameRefusedFile(const std::string& file, std::size_t line);
// The text with the lines added, each ended by a newline.
std::string withLines(std::string text, const std::vector<std::string>& lines);
// Writes the text; the system's error number (nothing changed on disk) on
// any failure, else 0.
int writePanelFile(const std::filesystem::path& file, const std::string& text);
CVqbCoreWnd* frameOf(QWidget* view);
// Asks every window to update its command states.
void announceCommandStates();
}  // namespace panel_files

template <class Item>
class PanelView : public CCoreScrollView {
public:
    PanelModel<Item>& Model() { return model_; }
    const std::string& CurrentPath() const { return currentPath_; }
    // The control shown for an item; null when it has none.
    QWidget* Control(int controlId) const {
        const auto it = controls_.find(controlId);
        return it == controls_.end() ? nullptr : it->second.data();
    }
    QWidget* Overlay() const { return overlay_; }

    void OnCommand(std::uint32_t id) {
        PanelModes& m = model_.modes();
        switch (id) {
        case cmd::kSet:
            if (m.makeKind) return;
            setSelecting(!m.selecting);
            break;
        case cmd::kPaste: paste(); break;
        case cmd::kLoad: loadCommand(); break;
        case cmd::kSave: saveCommand(); break;
        default:
            if (!applyModeCommand(model_.kind(), m, id)) {
                OtherCommand(id);
                return;
            }
            if (id == cmd::kGrid) viewport()->update();
            break;
        }
        modesChanged();
    }
    PanelCommandState State(std::uint32_t id) { return model_.commandState(id); }

    // Loads the file: the panel is emptied first only once the file opens.
    // False when it cannot be opened.
    bool LoadFile(const std::string& path) {
        system::RegularFileStream in{std::filesystem::path(path)};
        if (!in) return false;
        deleteAll();
        currentPath_ = path;
        if (!readPanel(in, path)) currentPath_.clear();
        modesChanged();
        return true;
    }
    // Writes the panel; on failure error 10600 with the path and the
    // system's reason, the old file intact and the current path cleared.
    bool SaveFile(const std::string& path) {
        currentPath_ = path;
        const int error = panel_files::writePanelFile(path, panelText(path));
        if (error == 0) {
            // Written over at the user's word: the file is the panel's now.
            refused_.erase(path);
            return true;
        }
        currentPath_.clear();
        showPanelError(panel_error::kCannotOpen, host::fileErrorText(path, error));
        return false;
    }

    void OnInitialUpdate() override {
        CCoreScrollView::OnInitialUpdate();
        SetScrollSizes(QSize(kCanvasSize, kCanvasSize));
        applySteps();
        frame_ = panel_files::frameOf(this);
        names_ = panel_files::openingNames(frame_);
        // Taken now: the frame is gone by the time its view is.
        closingNames_ = panel_files::namesOf(frame_);
        connectToolBar();
        const QString remembered = panel_files::profileText(names_.section, names_.key + pathKeySuffix());
        if (!remembered.isEmpty()) currentPath_ = remembered.toStdString();
        const auto automatic = panel_files::automaticFile(names_, automaticFileName());
        const auto kept = panel_files::automaticFileToRead(names_, automaticFileName());
        system::RegularFileStream in(kept);
        if (in) {
            // A file kept in the program's folder is only read, never written
            // over: it needs no copy, and what it held moves to the user's file.
            readPanel(in, kept.string(), [&] { return kept == automatic && panel_files::keepBackup(automatic); });
            if (kept != automatic) moveFileState(kept.string(), automatic.string());
            modesChanged();
        }
        placeControls();
        viewport()->update();
    }

protected:
    explicit PanelView(PanelKind kind, QWidget* parent) : CCoreScrollView(parent), model_(kind) {
        setFocusPolicy(Qt::StrongFocus);
        viewport()->setMouseTracking(true);
        overlay_ = new PanelOverlay(viewport());
        overlay_->paint = [this](QPainter& painter) { paintTracker(painter); };
        overlay_->installEventFilter(this);
        band_ = new QRubberBand(QRubberBand::Rectangle, viewport());
        band_->hide();
        updateOverlay();
    }

    // Saves the automatic file; the derived view's destructor calls it while
    // its items are still whole. A file that cannot be written is passed over
    // in silence: the window is going, and a box the person can do nothing
    // about (shown once more for the start-up copy at a quit) would only
    // hold up the close.
    void saveOnClose() {
        if (closed_) return;
        closed_ = true;
        for (const PanelProfileNames& names : panel_files::closingNames(closingNames_)) {
            panel_files::writeProfileText(names.section, names.key + pathKeySuffix(), QString::fromStdString(currentPath_));
            const auto automatic = panel_files::automaticFile(names, automaticFileName());
            // A file refused whole on reading is never written over.
            if (refused_.contains(automatic.string())) continue;
            panel_files::writePanelFile(automatic, panelText(automatic.string()));
        }
        deleteAll();
    }

    // The derived panel's own parts.
    virtual QWidget* makeControl(Item& item) = 0;
    virtual Item newItem(int kind) = 0;
    virtual void openItemDialog(Item& item) = 0;
    virtual void itemDeleted(Item&) {}
    virtual void itemRead(Item&) {}
    virtual void OtherCommand(std::uint32_t) {}
    virtual void CommandStatesChanged() = 0;
    virtual const char* automaticFileName() const = 0;
    virtual QString pathKeySuffix() const = 0;
    virtual host::FileDialogRequest fileRequest(bool save) const = 0;
    virtual void beforeDraw() {}

    // Makes the item's control and puts the item at the head of the list;
    // null (and the control id unused) when the control cannot be made.
    Item* addItem(Item item) {
        item.controlId = model_.nextId();
        QWidget* control = makeControl(item);
        if (!control) return nullptr;
        Item& added = model_.add(std::move(item));
        controls_[added.controlId] = control;
        placeControl(added);
        control->show();
        overlay_->raise();
        return &added;
    }
    void deleteItem(int controlId) {
        if (Item* item = model_.find(controlId)) itemDeleted(*item);
        if (QWidget* control = Control(controlId)) delete control;
        controls_.erase(controlId);
        model_.remove(controlId);
    }
    void deleteAll() {
        while (!model_.empty()) deleteItem(model_.items().front().controlId);
        model_.clear();
    }

    void OnDraw(QPainter* painter) override {
        beforeDraw();
        const ScrollPosition s = model_.scroll();
        const QRect canvas(-s.x, -s.y, kCanvasSize, kCanvasSize);
        const QRegion outside = QRegion(viewport()->rect()) - QRegion(canvas);
        for (const QRect& r : outside) painter->fillRect(r, QColor(0xDC, 0xDC, 0xDC));
        if (!model_.modes().gridShown) return;
        painter->setPen(QPen(QColor(0x80, 0x80, 0x80), 1));
        const PanelRect v = model_.visible();
        const GridStep g = model_.grid();
        for (int x = 0; x < kCanvasSize; x += g.x) painter->drawLine(x - s.x, -s.y, x - s.x, v.bottom - s.y);
        for (int y = 0; y < kCanvasSize; y += g.y) painter->drawLine(-s.x, y - s.y, v.right - s.x, y - s.y);
    }

    void scrollContentsBy(int, int) override {
        model_.setScroll({horizontalScrollBar()->value(), verticalScrollBar()->value()});
        placeControls();
        viewport()->update();
    }
    void resizeEvent(QResizeEvent* event) override {
        CCoreScrollView::resizeEvent(event);
        applySteps();
        model_.setClientSize(viewport()->width(), viewport()->height());
        overlay_->setGeometry(viewport()->rect());
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == overlay_) {
            switch (event->type()) {
            case QEvent::MouseButtonPress: mousePressEvent(static_cast<QMouseEvent*>(event)); return true;
            case QEvent::MouseButtonDblClick: mouseDoubleClickEvent(static_cast<QMouseEvent*>(event)); return true;
            case QEvent::MouseMove: mouseMoveEvent(static_cast<QMouseEvent*>(event)); return true;
            case QEvent::MouseButtonRelease: mouseReleaseEvent(static_cast<QMouseEvent*>(event)); return true;
            case QEvent::Wheel: wheelEvent(static_cast<QWheelEvent*>(event)); return true;
            default: break;
            }
        }
        return CCoreScrollView::eventFilter(watched, event);
    }

    void mousePressEvent(QMouseEvent* event) override {
        if (event->button() != Qt::LeftButton) return;
        const QPoint p = event->position().toPoint();
        const int x = p.x() + model_.scroll().x, y = p.y() + model_.scroll().y;
        PanelModes& m = model_.modes();
        const bool leftAlone = event->buttons() == Qt::LeftButton && event->modifiers() == Qt::NoModifier;
        if (m.makeKind) {
            const GridStep g = model_.grid();
            drag_ = Drag::Make;
            dragStart_ = {floorTo(x, g.x) - model_.scroll().x, floorTo(y, g.y) - model_.scroll().y};
            pressedAt_ = p;
            bandDragged_ = false;
            band_->setGeometry(QRect(dragStart_, QSize()));
            band_->show();
        } else if (leftAlone && !m.selecting && !m.deleting && !m.copying) {
            drag_ = Drag::Band;
            dragStart_ = p;
            band_->setGeometry(QRect(dragStart_, QSize()));
            band_->show();
        } else if (leftAlone && m.deleting) {
            deleteAt(x, y);
        } else if (leftAlone && m.copying) {
            if (Item* item = model_.itemAt(x, y)) model_.copy(item->rect, item->kind);
            m.copying = false;
            modesChanged();
        } else {
            selectAt(x, y, p);
        }
        overlay_->update();
    }
    void mouseMoveEvent(QMouseEvent* event) override {
        const QPoint p = event->position().toPoint();
        if (drag_ == Drag::Make || drag_ == Drag::Band) {
            if (p != pressedAt_) bandDragged_ = true;
            band_->setGeometry(QRect(dragStart_, p).normalized());
            return;
        }
        if (drag_ == Drag::Track) {
            trackNow_ = trackedRect(p);
            overlay_->update();
            return;
        }
        updateCursor(p);
    }
    void mouseReleaseEvent(QMouseEvent* event) override {
        const QPoint p = event->position().toPoint();
        const Drag drag = drag_;
        drag_ = Drag::None;
        band_->hide();
        if (drag == Drag::Make) {
            // The band runs from the snapped press to the mouse; a press and
            // release on one spot drew none, wherever the grid put its start.
            if (bandDragged_ || p != pressedAt_) finishMake(spanned(dragStart_, p));
            else clickedWithoutBand();
        }
        if (drag == Drag::Band) finishBand(QRect(dragStart_, p).normalized());
        if (drag == Drag::Track) finishTrack(p);
        overlay_->update();
    }
    void mouseDoubleClickEvent(QMouseEvent* event) override {
        if (!model_.modes().selecting || event->button() != Qt::LeftButton) return;
        const QPoint p = event->position().toPoint();
        Item* item = model_.itemAt(p.x() + model_.scroll().x, p.y() + model_.scroll().y, kHandleSize);
        if (!item) return;
        drag_ = Drag::None;
        const int id = item->controlId;
        openItemDialog(*item);
        if (model_.find(id)) model_.setCurrent(id);
        overlay_->update();
    }
    void wheelEvent(QWheelEvent* event) override {
        if (model_.modes().selecting) return;
        const bool down = event->angleDelta().y() <= 0;
        QScrollBar* bar = event->modifiers() == Qt::ShiftModifier ? horizontalScrollBar() : verticalScrollBar();
        scrollBar(bar, down ? ScrollCode::LineDown : ScrollCode::LineUp);
    }
    void contextMenuEvent(QContextMenuEvent* event) override {
        if (model_.modes().selecting) setSelecting(false);
        modesChanged();
        CCoreScrollView::contextMenuEvent(event);
    }
    void keyPressEvent(QKeyEvent* event) override {
        PanelModes& m = model_.modes();
        if (event->modifiers() == Qt::ControlModifier && m.selecting) {
            if (event->key() == Qt::Key_C) {
                if (Item* item = model_.current()) model_.copy(item->rect, item->kind);
                modesChanged();
                return;
            }
            if (event->key() == Qt::Key_V) {
                if (model_.pasteRect().left != -1) pasteItem();
                return;
            }
        }
        if (m.selecting) {
            selectionKey(event->key());
            return;
        }
        switch (event->key()) {
        case Qt::Key_PageUp: scrollBar(verticalScrollBar(), ScrollCode::PageUp); break;
        case Qt::Key_PageDown: scrollBar(verticalScrollBar(), ScrollCode::PageDown); break;
        case Qt::Key_Home: scrollBar(verticalScrollBar(), ScrollCode::Top); break;
        case Qt::Key_End: scrollBar(verticalScrollBar(), ScrollCode::Bottom); break;
        case Qt::Key_Up: scrollBar(verticalScrollBar(), ScrollCode::LineUp); break;
        case Qt::Key_Down: scrollBar(verticalScrollBar(), ScrollCode::LineDown); break;
        case Qt::Key_Left: scrollBar(horizontalScrollBar(), ScrollCode::LineUp); break;
        case Qt::Key_Right: scrollBar(horizontalScrollBar(), ScrollCode::LineDown); break;
        default: CCoreScrollView::keyPressEvent(event);
        }
    }
    bool focusNextPrevChild(bool) override { return false; }  // Tab walks the items
    // Files of the panel's kind dropped on its window: the first is loaded
    // as by the Load command.
    bool event(QEvent* event) override {
        if (event->type() != host::DropFilesEvent::kType) return CCoreScrollView::event(event);
        const QStringList& files = static_cast<host::DropFilesEvent*>(event)->files();
        if (!files.isEmpty()) {
            const std::string path = files.front().toStdString();
            if (!LoadFile(path)) showPanelError(panel_error::kCannotOpen, path);
            viewport()->update();
        }
        return true;
    }

    void modesChanged() {
        updateOverlay();
        panel_files::announceCommandStates();
        CommandStatesChanged();
    }
    void setSelecting(bool on) {
        model_.modes().selecting = on && !model_.empty();
        if (model_.modes().selecting) {
            if (!model_.current() && !model_.empty()) model_.setCurrent(model_.items().front().controlId);
            setFocus();
        }
        updateOverlay();
        viewport()->update();
        overlay_->update();
    }
    void placeControl(const Item& item) {
        QWidget* control = Control(item.controlId);
        if (!control) return;
        const ScrollPosition s = model_.scroll();
        control->setGeometry(item.rect.left - s.x, item.rect.top - s.y, item.rect.width(), item.rect.height());
    }
    void placeControls() {
        for (const Item& item : model_.items()) placeControl(item);
        overlay_->setGeometry(viewport()->rect());
        overlay_->raise();
    }
    void scrollBar(QScrollBar* bar, ScrollCode code) {
        const bool horizontal = bar == horizontalScrollBar();
        const int client = horizontal ? viewport()->width() : viewport()->height();
        bar->setValue(scrollTo(code, bar->value(), client));
    }

private:
    enum class Drag { None, Make, Band, Track };

    void applySteps() {
        horizontalScrollBar()->setSingleStep(kLineStep);
        verticalScrollBar()->setSingleStep(kLineStep);
        horizontalScrollBar()->setPageStep(std::max(1, viewport()->width()));
        verticalScrollBar()->setPageStep(std::max(1, viewport()->height()));
        horizontalScrollBar()->setRange(0, std::max(0, kCanvasSize - viewport()->width()));
        verticalScrollBar()->setRange(0, std::max(0, kCanvasSize - viewport()->height()));
        model_.setClientSize(viewport()->width(), viewport()->height());
    }

    void updateOverlay() {
        const PanelModes& m = model_.modes();
        const bool editing = m.selecting || m.deleting || m.copying || m.makeKind.has_value();
        overlay_->setAttribute(Qt::WA_TransparentForMouseEvents, !editing);
        overlay_->setCursor(m.deleting || m.copying || m.makeKind ? Qt::CrossCursor : Qt::ArrowCursor);
        overlay_->raise();
        overlay_->update();
    }

    void updateCursor(QPoint p) {
        const PanelModes& m = model_.modes();
        if (!m.selecting) return;
        Item* current = model_.current();
        const int hit = current ? hitTest(current->rect.moved(-model_.scroll().x, -model_.scroll().y), p.x(), p.y())
                                : kHitNothing;
        static const std::map<PanelCursor, Qt::CursorShape> shapes{
            {PanelCursor::Arrow, Qt::ArrowCursor},       {PanelCursor::SizeAll, Qt::SizeAllCursor},
            {PanelCursor::SizeNS, Qt::SizeVerCursor},    {PanelCursor::SizeWE, Qt::SizeHorCursor},
            {PanelCursor::SizeNWSE, Qt::SizeFDiagCursor}, {PanelCursor::SizeNESW, Qt::SizeBDiagCursor},
            {PanelCursor::Cross, Qt::CrossCursor}};
        const PanelCursor cursor = hit == kHitMiddle ? PanelCursor::SizeAll : cursorForHit(hit);
        overlay_->setCursor(shapes.at(cursor));
    }

    void paintTracker(QPainter& painter) {
        if (!model_.modes().selecting) return;
        const Item* current = model_.current();
        if (!current) return;
        const PanelRect r = (drag_ == Drag::Track ? trackNow_ : current->rect)
                                .moved(-model_.scroll().x, -model_.scroll().y);
        painter.setPen(QPen(Qt::black, 1, Qt::DotLine));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(QRect(QPoint(r.left, r.top), QPoint(r.right - 1, r.bottom - 1)));
        const int h = kHandleSize;
        const int midX = (r.left + r.right) / 2 - h / 2, midY = (r.top + r.bottom) / 2 - h / 2;
        const QPoint handles[] = {{r.left - h, r.top - h}, {r.right, r.top - h},  {r.right, r.bottom},
                                  {r.left - h, r.bottom},  {midX, r.top - h},     {r.right, midY},
                                  {midX, r.bottom},        {r.left - h, midY}};
        for (const QPoint& at : handles) painter.fillRect(QRect(at, QSize(h, h)), Qt::black);
    }

    void deleteAt(int x, int y) {
        PanelModes& m = model_.modes();
        Item* item = model_.itemAt(x, y);
        if (!item) {
            m.deleting = false;
            modesChanged();
            return;
        }
        deleteItem(item->controlId);
        if (model_.empty()) m.deleting = false;
        viewport()->update();
        modesChanged();
    }

    void selectAt(int x, int y, QPoint p) {
        PanelModes& m = model_.modes();
        Item* current = model_.current();
        for (Item& item : model_.items()) {
            if (!item.rect.grown(kHandleSize).holds(x, y)) continue;
            int hit = kHitMiddle;
            if (&item != current) {
                if (current && m.selecting) {
                    const int onCurrent = hitTest(current->rect, x, y);
                    if (onCurrent >= kHitTopLeft && onCurrent <= kHitLeft) continue;
                }
                model_.setCurrent(item.controlId);
            } else {
                hit = hitTest(item.rect, x, y);
                if (hit < kHitTopLeft || hit > kHitLeft) hit = kHitMiddle;
            }
            setSelecting(true);
            drag_ = Drag::Track;
            trackHit_ = hit;
            dragStart_ = p;
            trackOrig_ = item.rect;
            trackNow_ = item.rect;
            modesChanged();
            return;
        }
        setSelecting(false);
        modesChanged();
    }

    PanelRect trackedRect(QPoint p) const {
        const int dx = p.x() - dragStart_.x(), dy = p.y() - dragStart_.y();
        PanelRect r = trackOrig_;
        switch (trackHit_) {
        case kHitTopLeft: r.left += dx; r.top += dy; break;
        case kHitTopRight: r.right += dx; r.top += dy; break;
        case kHitBottomRight: r.right += dx; r.bottom += dy; break;
        case kHitBottomLeft: r.left += dx; r.bottom += dy; break;
        case kHitTop: r.top += dy; break;
        case kHitRight: r.right += dx; break;
        case kHitBottom: r.bottom += dy; break;
        case kHitLeft: r.left += dx; break;
        default: r = r.moved(dx, dy); break;
        }
        return fitted(r.normalised(), trackHit_ != kHitMiddle);
    }
    PanelRect fitted(PanelRect r, bool resizing) const {
        return clamp(snap(r, model_.grid()), trackOrig_.width(), trackOrig_.height(), model_.visible(), model_.grid(),
                     resizing);
    }

    void finishTrack(QPoint p) {
        Item* current = model_.current();
        if (!current) return;
        trackNow_ = trackedRect(p);
        if (p != dragStart_ && !(trackNow_ == trackOrig_)) {
            current->rect = trackNow_;
            placeControl(*current);
        }
        viewport()->update();
        modesChanged();
    }

    // The canvas rectangle between two client points, the points its corners.
    PanelRect spanned(QPoint a, QPoint b) const {
        const ScrollPosition s = model_.scroll();
        return {std::min(a.x(), b.x()) + s.x, std::min(a.y(), b.y()) + s.y, std::max(a.x(), b.x()) + s.x,
                std::max(a.y(), b.y()) + s.y};
    }

    // A click in a make mode makes nothing: the mode stays for the drag.
    void clickedWithoutBand() {
        if (!model_.empty()) model_.setCurrent(model_.items().front().controlId);
    }

    void finishMake(PanelRect band) {
        PanelModes& m = model_.modes();
        const GridStep g = model_.grid();
        const PanelRect v = model_.visible();
        PanelRect r = snap(clamp(band, band.width(), band.height(), v, g, true), g);
        if (r.right + g.x > v.right) r.right = floorTo(v.right - g.x, g.x);
        if (r.bottom + g.y > v.bottom) r.bottom = floorTo(v.bottom - g.y, g.y);
        if (r.right <= r.left || r.bottom <= r.top) return;
        Item item = newItem(*m.makeKind);
        item.rect = r;
        if (!addItem(std::move(item))) return;
        m.makeKind.reset();
        setSelecting(true);
        modesChanged();
    }

    void finishBand(QRect band) {
        const ScrollPosition s = model_.scroll();
        const PanelRect r{band.left() + s.x, band.top() + s.y, band.right() + s.x, band.bottom() + s.y};
        const std::vector<int> inside = model_.idsInside(r);
        for (const int id : inside) model_.setCurrent(id);
        if (!inside.empty()) setSelecting(true);
        modesChanged();
    }

    void paste() {
        if (model_.pasteRect().left == -1) return;
        pasteItem();
    }
    void pasteItem() {
        const PasteStep step = model_.nextPaste();
        if (step.scrollDown) scrollBar(verticalScrollBar(), ScrollCode::LineDown);
        if (step.scrollRight) scrollBar(horizontalScrollBar(), ScrollCode::LineDown);
        Item item = newItem(model_.pasteKind());
        item.rect = step.rect;
        if (!addItem(std::move(item))) return;
        setSelecting(true);
        modesChanged();
    }

    void selectionKey(int key) {
        Item* current = model_.current();
        if (!current) return;
        const GridStep g = model_.grid();
        if (key == Qt::Key_Tab) {
            model_.setCurrent(model_.nextAfter(current->controlId));
            scrollIntoView();
        } else if (key == Qt::Key_Delete) {
            deleteItem(current->controlId);
            if (model_.empty()) setSelecting(false);
            scrollIntoView();
            modesChanged();
        } else {
            const std::map<int, std::pair<ArrowKey, bool>> arrows{{Qt::Key_Left, {ArrowKey::Left, true}},
                                                                  {Qt::Key_Right, {ArrowKey::Right, true}},
                                                                  {Qt::Key_Up, {ArrowKey::Up, false}},
                                                                  {Qt::Key_Down, {ArrowKey::Down, false}}};
            const auto arrow = arrows.find(key);
            if (arrow == arrows.end()) return;
            const auto move = moveByArrow(current->rect, arrow->second.first, model_.visible(), g);
            if (!move) return;
            if (move->scrollLine) {
                const ArrowKey k = arrow->second.first;
                const ScrollCode code = k == ArrowKey::Left || k == ArrowKey::Up ? ScrollCode::LineUp : ScrollCode::LineDown;
                scrollBar(arrow->second.second ? horizontalScrollBar() : verticalScrollBar(), code);
            }
            current->rect = clamp(snap(move->rect, g), current->rect.width(), current->rect.height(), model_.visible(),
                                  g, false);
            placeControl(*current);
        }
        viewport()->update();
        overlay_->update();
    }

    void scrollIntoView() {
        const Item* current = model_.current();
        if (!current) return;
        const ScrollPosition to = guiio::scrollIntoView(current->rect, model_.visible(), model_.scroll(),
                                                        viewport()->width(), viewport()->height(), model_.grid());
        horizontalScrollBar()->setValue(to.x);
        verticalScrollBar()->setValue(to.y);
    }

    // Reads the file's items into the panel; the lines it could not read
    // are kept for the next write of that file and named once, after
    // `keepCopy` (when given) made a copy of the file aside.
    bool readPanel(std::istream& in, const std::string& file, const std::function<bool()>& keepCopy = {}) {
        CoreEvaluator evaluator;
        PanelFileReader reader(evaluator);
        auto result = readItems(reader, in);
        for (Item& item : result.items) {
            item.controlId = 0;
            if (Item* added = addItem(std::move(item))) itemRead(*added);
        }
        if (result.tooLong) {
            // Nothing of it could be written back whole: the file is left alone.
            refused_.insert(file);
            unread_.erase(file);
            panel_files::nameRefusedFile(file, result.errorLine);
            viewport()->update();
            return false;
        }
        refused_.erase(file);
        if (result.error) showPanelError(*result.error);
        if (result.unread.empty()) {
            unread_.erase(file);
        } else {
            const bool copied = keepCopy && keepCopy();
            panel_files::nameUnreadLines(file, result.errorLine, result.unread.size(), copied);
            unread_[file] = std::move(result.unread);
        }
        viewport()->update();
        return result.complete();
    }
    // What the reading of `from` left for its next write (the lines it did not
    // reach, or its refusal) applies to `to` instead.
    void moveFileState(const std::string& from, const std::string& to) {
        if (refused_.erase(from) != 0) refused_.insert(to);
        if (const auto lines = unread_.find(from); lines != unread_.end()) {
            unread_[to] = std::move(lines->second);
            unread_.erase(lines);
        }
    }
    // The panel as the file at `file` is written: its items, then the lines
    // of that file the panel could not read.
    std::string panelText(const std::string& file) const {
        std::string text;
        if constexpr (std::is_same_v<Item, GuiInputItem>)
            text = PanelFileWriter::buttons(model_.items());
        else
            text = PanelFileWriter::outputs(model_.items());
        const auto unread = unread_.find(file);
        return unread == unread_.end() ? text : panel_files::withLines(std::move(text), unread->second);
    }
    static PanelReadResult<Item> readItems(PanelFileReader& reader, std::istream& in) {
        if constexpr (std::is_same_v<Item, GuiInputItem>)
            return reader.readButtons(in);
        else
            return reader.readOutputs(in);
    }

    void loadCommand() {
        const auto path = vqbApp().Prompt().openFile(fileRequest(false));
        if (!path) {
            panel_files::announceCommandStates();
            return;
        }
        if (!LoadFile(*path)) showPanelError(panel_error::kCannotOpen, *path);
        viewport()->update();
    }
    void saveCommand() {
        const auto path = vqbApp().Prompt().saveFile(fileRequest(true));
        if (path) SaveFile(*path);
    }

    void connectToolBar() {
        if (!frame_) return;
        for (QAction* action : frame_->findChildren<QAction*>()) {
            const std::uint32_t id = action->data().toUInt();
            if (commandPromptKnown(id)) {
                toolButtons_.push_back(action);
                QObject::connect(action, &QAction::triggered, this, [this, id] { OnCommand(id); });
            }
        }
        followToolBar();
    }

protected:
    void followToolBar() {
        for (QAction* action : toolButtons_) {
            if (!action) continue;
            const PanelCommandState s = State(action->data().toUInt());
            action->setEnabled(s.enabled);
            action->setCheckable(s.checked);
            action->setChecked(s.checked);
        }
    }
    static bool commandPromptKnown(std::uint32_t id) { return id != 0 && !commandPrompt(id).empty(); }

    PanelModel<Item> model_;
    std::map<int, QPointer<QWidget>> controls_;
    std::string currentPath_;
    // Per file, the lines its last reading stopped at and did not reach.
    std::map<std::string, std::vector<std::string>> unread_;
    // Files refused whole for a line too long to keep: never written when
    // the panel closes.
    std::set<std::string> refused_;
    CVqbCoreWnd* frame_ = nullptr;

private:
    PanelProfileNames names_;
    panel_files::FrameNames closingNames_;
    PanelOverlay* overlay_ = nullptr;
    QRubberBand* band_ = nullptr;
    Drag drag_ = Drag::None;
    QPoint dragStart_;
    // Where a make mode's press was, and whether the mouse left it since.
    QPoint pressedAt_;
    bool bandDragged_ = false;
    int trackHit_ = kHitMiddle;
    PanelRect trackOrig_;
    PanelRect trackNow_;
    bool closed_ = false;
    std::vector<QPointer<QAction>> toolButtons_;
};

}  // namespace qel::guiio
