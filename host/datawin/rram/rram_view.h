// The RAM monitor window's view: rows of 16 bytes of the monitored area,
// each run of units in the colours of how the target last touched it,
// sampled on the host's tick while the target runs; only what changed is
// drawn again.
#pragma once

#include "host/datawin/rram/rram_data.h"
#include "host/datawin/rram/rram_monitor.h"
#include "host/datawin/rram/rram_sampler.h"
#include "host/datawin/skipped_read.h"
#include "host/frame/dialogs/dialog_errors.h"
#include "host/frame/views/core_view.h"
#include "platform/portable_types.h"

#include <QRegion>

#include <array>
#include <functional>
#include <memory>

class QEL_EXPORT CRramView : public CCoreView {
    Q_OBJECT
public:
    Q_INVOKABLE explicit CRramView(QWidget* parent = nullptr);
    ~CRramView() override;

    static CRramView* Current();
    // The clock of views made from now on; the system's tick count when
    // never set.
    static void SetClock(std::function<std::uint32_t()> clock);
    // How views made from now on report errors; the host error module's
    // forms when never set.
    static void SetDialogErrors(std::optional<qel::host::DialogErrors> errors);

    qel::host::CRramData& Data() { return *data_; }
    qel::host::RramSampler& Sampler() { return *sampler_; }
    qel::host::RramMonitor& Monitor() { return *monitor_; }
    std::uint32_t ViewAddress() const { return monitor_->ViewAddress(); }
    int Rows() const { return monitor_->Rows(); }
    bool Logging() const { return sampler_->log().isOpen(); }
    // Read, write and no-access pairs: text and background (0x00BBGGRR).
    std::array<std::uint32_t, 6> m_Colors{0x000000, 0x00FF00, 0x000000, 0x0000FF, 0x000000, 0xFFFFFF};

    void OnInitialUpdate() override;
    void OnUpdate(CVqbDocView* sender, long hint, void* hintObject) override;
    void OnDraw(QPainter* painter) override;
    Q_INVOKABLE void OnCommand(std::uint32_t id);
    qel::host::RramMonitor::CommandState CommandState(std::uint32_t id) const;

    // The address and area commands' dialogs until they end; a double
    // click on a row's address does the first.
    void OnAddress();
    void OnArea();
    // Starts logging to the file (the command asks for it first); false
    // with a beep and the reason shown when it cannot be created.
    bool StartLog(const std::string& file);

    void StartDragDrop(QPoint pressPoint) override;
    int DropTarget(const QMimeData* data, std::uint32_t dropEffect, QPoint point) override;
    std::uint32_t GetDropEffect(const QMimeData* data, std::uint32_t keyState, QPoint point) override;
    int AutoScrollDrop(const QMimeData* data, std::uint32_t keyState, QPoint point) override;
    QRect DrawDropRect(const QMimeData* data, std::uint32_t keyState, QPoint point) override;

    // What the last paints drew: runs of units, and how often the whole
    // view was asked to be drawn again.
    int RunsDrawn() const { return runsDrawn_; }
    int FullRedraws() const { return fullRedraws_; }
    int CharWidth() const { return charWidth_; }
    int LineHeight() const { return lineHeight_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void readSettings();
    void saveSettings();
    void applyFont(const qel::FontDescription& font);
    // Metrics, rows, the data's window and the scroll bars.
    void layoutRows();
    void updateScrollBars();
    void redrawAll();
    void redrawChangedRuns();
    void afterMove();
    void refresh();
    void tick();
    void showTitle();
    void wholeAreaWhileStopped();
    bool loading() const;
    // Moves to the address (the address command's and a drop's end);
    // false when the person cancelled the new base or it failed.
    enum class MoveResult { Done, Again, Cancelled };
    MoveResult moveToAddress(std::uint32_t address);
    // The data row under a viewport point; -1 for the heading or no row.
    int rowAt(QPoint point) const;
    bool onAddressColumn(QPoint point) const;
    QRect columnsRect(int row, int column, int characters) const;

    std::unique_ptr<qel::host::CRramData> data_;
    std::unique_ptr<qel::host::RramSampler> sampler_;
    std::unique_ptr<qel::host::RramMonitor> monitor_;
    qel::host::DialogErrors errors_;
    qel::FontDescription fontDescription_{};
    QString section_;
    QString key_;
    int charWidth_ = 8;
    int lineHeight_ = 16;
    QRegion paintRegion_;
    int runsDrawn_ = 0;
    int fullRedraws_ = 0;
    bool showInterval_ = false;
    bool scrolling_ = false;
    bool saved_ = false;
    bool created_ = false;
    // Last: a read owed from target work may arrive until it goes.
    qel::host::SkippedRead skipped_;
};
