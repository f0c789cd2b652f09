// The one view of the C watch, global, file-local and local windows: draws
// its window's rows as an indented tree, hands mouse, keys, scroll bars,
// drags and the "&Option" commands to its CwatchViewModel, and answers the
// model's questions with the family's dialogs.
#pragma once

#include "host/datawin/cwatch/cwatch_view_model.h"
#include "host/datawin/skipped_read.h"
#include "host/frame/dialogs/find_dlg.h"
#include "host/frame/views/core_view.h"
#include "platform/portable_types.h"

#include <QFont>
#include <QPointer>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>


namespace qel::host {
// The family's program-wide rows and settings.
QEL_EXPORT CwatchModel& cwatchFamily();
}  // namespace qel::host

class QEL_EXPORT CCwatchCoreView : public CCoreView, public qel::host::CwatchPrompts {
    Q_OBJECT
public:
    ~CCwatchCoreView() override;

    // The open view of a kind; null while none is open.
    static CCwatchCoreView* ViewOfKind(int kind);

    qel::host::CwatchViewModel& Model() { return *model_; }
    int Kind() const { return model_->kind(); }
    void SetClock(std::function<std::uint32_t()> clock);

    void OnInitialUpdate() override;
    void OnUpdate(CVqbDocView* sender, long hint, void* hintObject) override;
    void OnDraw(QPainter* painter) override;
    // Runs a command of the window's "&Option" menu.
    Q_INVOKABLE void OnCommand(std::uint32_t id);
    bool CommandEnabled(std::uint32_t id) const;
    bool CommandChecked(std::uint32_t id) const;
    CFindDlg* FindDialog() const { return findDlg_; }

    // The drag hooks.
    void StartDragDrop(QPoint pressPoint) override;
    int DropTarget(const QMimeData* data, std::uint32_t dropEffect, QPoint point) override;
    std::uint32_t GetDropEffect(const QMimeData* data, std::uint32_t keyState, QPoint point) override;
    int AutoScrollDrop(const QMimeData* data, std::uint32_t keyState, QPoint point) override;
    QRect DrawDropRect(const QMimeData* data, std::uint32_t keyState, QPoint point) override;

    int LineHeight() const { return lineHeight_; }
    int CharWidth() const { return charWidth_; }
    QSize sizeHint() const override;

    // The prompts.
    std::optional<std::string> addExpression(const std::string& preset) override;
    std::optional<std::string> addPointerExpression(const std::string& preset) override;
    std::optional<std::string> setValue() override;
    std::optional<qel::host::ArrayRange> arrayRange(const std::string& message, const std::string& start,
                                                    const std::string& end) override;
    bool confirmDeleteAll() override;
    std::optional<std::string> ramMonitorArea(const std::string& start) override;
    std::optional<qel::host::AccessColours> accessColours(const qel::host::AccessColours& colours) override;
    std::optional<std::int32_t> samplingPeriod(std::int32_t milliseconds) override;

signals:
    // The rows, the selection or the panes changed: commands may have
    // changed state, name bars their texts.
    void CommandStatesChanged();
    void PanesChanged();

protected:
    CCwatchCoreView(int kind, QWidget* parent);
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void ApplyFont(const qel::FontDescription& description);
    void OnFont();
    void OnFind();
    void UpdateGeometry(bool grew);
    void UpdateScrollBars();
    void Repaint();
    int LineAt(int y) const { return y < 0 ? -1 : y / lineHeight_; }
    void SaveOnClose();

    std::unique_ptr<qel::host::CwatchViewModel> model_;
    qel::FontDescription fontDescription_{};
    QFont font_;
    int charWidth_ = 8;
    int lineHeight_ = 16;
    bool syncingBars_ = false;
    bool saved_ = false;
    QPointer<CFindDlg> findDlg_;
    QString section_;
    QString key_;
    // Last: a read owed from target work may arrive until it goes.
    qel::host::SkippedRead skipped_;
};
