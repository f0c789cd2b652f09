// The dump window's view: draws the model's lines with the title row, turns
// mouse, keys and scroll bars into the model's operations and asks the
// person through the window's dialogs. Several dump windows may be open;
// the menu's commands go to the active one.
#pragma once

#include "host/datawin/dump/dump_view_model.h"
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

class QEL_EXPORT CDumpView : public CCoreView {
    Q_OBJECT
public:
    Q_INVOKABLE explicit CDumpView(QWidget* parent = nullptr);
    ~CDumpView() override;

    // The dump view the menu's commands go to: the active window's, else
    // the last one activated; null while none is open.
    static CDumpView* Current();

    qel::host::DumpViewModel& Model() { return *model_; }

    void OnInitialUpdate() override;
    void OnUpdate(CVqbDocView* sender, long hint, void* hintObject) override;
    void OnDraw(QPainter* painter) override;
    Q_INVOKABLE void OnCommand(std::uint32_t id);
    using CommandState = qel::host::ViewCommandState;
    CommandState UpdateCommand(std::uint32_t id) const;

    int ChangeViewAddress(std::uint32_t address);
    // The minimised frame opens again.
    void QueryOpen();
    int DebugMove(std::uint32_t start, std::uint32_t end, std::uint32_t destination);
    int Get_DispDxData_Len() const { return model_->Get_DispDxData_Len(); }
    int Get_DispDxData_Radix() const { return model_->Get_DispDxData_Radix(); }
    int Get_DispDxData_Code() const { return model_->Get_DispDxData_Code(); }
    int Get_DispDxData_Type() const { return 1; }
    int IsJapanese() const { return model_->IsJapanese(); }
    int LoadInformation(const QString& section, const QString& key);
    int SaveInformation(const QString& section, const QString& key);

    // The drag hooks.
    void StartDragDrop(QPoint pressPoint) override;
    int DropTarget(const QMimeData* data, std::uint32_t dropEffect, QPoint point) override;
    std::uint32_t GetDropEffect(const QMimeData* data, std::uint32_t keyState, QPoint point) override;
    int AutoScrollDrop(const QMimeData* data, std::uint32_t keyState, QPoint point) override;
    QRect DrawDropRect(const QMimeData* data, std::uint32_t keyState, QPoint point) override;

    // Geometry, in viewport pixels.
    int CharWidth() const { return charWidth_; }
    int LineHeight() const { return lineHeight_; }
    // The rectangle of the unit at address on the screen; empty when the
    // unit is not shown.
    QRect UnitRect(std::uint32_t address) const;
    QSize sizeHint() const override;
    // The context menu as it would show now.
    std::unique_ptr<QMenu> ContextMenu();
    // A line's text column as drawn.
    QString LineTextShown(std::uint32_t lineAddress) const;

signals:
    // A command's state may have changed.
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
    void OnSet();
    void OnFill();
    void OnMove();
    void RunSize();
    void UpdateBars();
    void OnVerticalAction(int action);
    void OnHorizontalAction(int action);
    void ScrollVertical(qel::host::DumpViewModel::Scroll how, int thumb = 0);
    void ScrollHorizontal(qel::host::DumpViewModel::Scroll how, int thumb = 0);
    void AfterLayoutChange();
    void OnSelectTimer();
    void SetEndAt(QPoint point, bool release);
    int ClientLines() const;
    int ClientColumns() const;
    void UpdateCaption();
    void SaveOnClose();
    // Text offered by a drop as the bytes to write: UTF-8 for ASCII,
    // Shift-JIS for SJIS and JIS; none (2201 set) without such a form.
    std::optional<std::string> DroppedBytes(const QString& text) const;

    std::unique_ptr<qel::host::DumpViewModel> model_;
    qel::FontDescription fontDescription_{};
    QFont font_;
    int charWidth_ = 8;
    int lineHeight_ = 16;
    bool initialised_ = false;
    bool selecting_ = false;
    int addressRow_ = -1;
    std::int64_t titledAddress_ = -1;
    std::uint32_t creationTop_ = 0;
    bool syncingBars_ = false;
    bool saved_ = false;
    bool opened_ = false;
    QTimer selectTimer_;
    QPoint lastMouse_;
    QString section_;
    QString key_;
    // Last: a read owed from target work may arrive until it goes.
    qel::host::SkippedRead skipped_;
};
