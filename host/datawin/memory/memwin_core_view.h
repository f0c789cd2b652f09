// The memory window's view: one unit a line with its address, label and
// value, the border between the label and the data column the person
// drags, and the model's commands. Several memory windows may be open; the
// menu's commands go to the active one.
#pragma once

#include "host/datawin/memory/memory_view_model.h"
#include "host/datawin/memory_view_support.h"
#include "host/datawin/skipped_read.h"
#include "host/frame/views/core_view.h"
#include "platform/portable_types.h"

#include <QFont>
#include <QString>
#include <QTimer>

#include <cstdint>
#include <memory>

class CVqbCoreWnd;
class QMenu;

class QEL_EXPORT CMemwinCoreView : public CCoreView {
    Q_OBJECT
public:
    Q_INVOKABLE explicit CMemwinCoreView(QWidget* parent = nullptr);
    ~CMemwinCoreView() override;

    static CMemwinCoreView* Current();
    qel::host::MemoryViewModel& Model() { return *model_; }

    void OnInitialUpdate() override;
    void OnUpdate(CVqbDocView* sender, long hint, void* hintObject) override;
    void OnDraw(QPainter* painter) override;
    Q_INVOKABLE void OnCommand(std::uint32_t id);
    using CommandState = qel::host::ViewCommandState;
    CommandState UpdateCommand(std::uint32_t id) const;
    // The minimised frame opens again: registers and lines read anew.
    void QueryOpen();
    int GoToAddress(std::uint32_t address);

    void StartDragDrop(QPoint pressPoint) override;
    int DropTarget(const QMimeData* data, std::uint32_t dropEffect, QPoint point) override;
    std::uint32_t GetDropEffect(const QMimeData* data, std::uint32_t keyState, QPoint point) override;
    int AutoScrollDrop(const QMimeData* data, std::uint32_t keyState, QPoint point) override;
    QRect DrawDropRect(const QMimeData* data, std::uint32_t keyState, QPoint point) override;

    int CharWidth() const { return charWidth_; }
    int LineHeight() const { return lineHeight_; }
    int AddressWidth() const { return 10 * charWidth_; }
    int BorderX() const;
    QSize sizeHint() const override;
    std::unique_ptr<QMenu> ContextMenu();
    // A line's value as drawn.
    QString ValueShown(int line) const;

signals:
    void CommandStatesChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void focusInEvent(QFocusEvent* event) override;

private:
    CVqbCoreWnd* Frame() const { return qel::host::enclosingFrame(this); }
    bool Minimised() const { return qel::host::frameMinimised(this); }
    void ApplyFont(const qel::FontDescription& description);
    void OnFont();
    void OnDisplayAddress();
    void OnScrollArea();
    void OnSet(std::uint32_t address);
    void OnFill();
    void OnMove();
    void OnFollowDialog();
    void UpdateBar();
    void OnVerticalAction(int action);
    void ScrollVertical(qel::host::MemoryViewModel::Scroll how, int thumb = 0);
    void Changed();
    void OnSelectTimer();
    int ClientLines() const;
    int RowAt(int y) const { return y / lineHeight_; }
    int ClampBorder(int x) const;
    void UpdateCaption();
    void SaveOnClose();

    std::unique_ptr<qel::host::MemoryViewModel> model_;
    qel::FontDescription fontDescription_{};
    QFont font_;
    int charWidth_ = 8;
    int lineHeight_ = 16;
    bool initialised_ = false;
    bool opened_ = false;
    bool saved_ = false;
    bool selecting_ = false;
    bool borderDragging_ = false;
    // Set once the person has placed the border: until then the label
    // column widens to the longest name it shows, in the font it is drawn in.
    bool borderPlaced_ = false;
    int borderFeedback_ = 0;
    bool syncingBar_ = false;
    std::int64_t titledAddress_ = -1;
    int titledRow_ = -1;
    QTimer selectTimer_;
    QPoint lastMouse_;
    QString section_;
    QString key_;
    // Last: a read owed from target work may arrive until it goes.
    qel::host::SkippedRead skipped_;
};
