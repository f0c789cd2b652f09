// The ASM watch window's view: draws the model's header and rows, hands
// mouse, keys and scroll bars to it, and answers its questions with the
// window's dialogs.
#pragma once

#include "host/datawin/asmwatch/asm_watch_model.h"
#include "host/datawin/skipped_read.h"
#include "host/frame/views/core_view.h"
#include "platform/portable_types.h"

#include <QFont>
#include <QList>
#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>

class CVqbCoreWnd;

class QEL_EXPORT CWatchView : public CCoreView, public qel::host::AsmWatchPrompts {
    Q_OBJECT
public:
    Q_INVOKABLE explicit CWatchView(QWidget* parent = nullptr);
    ~CWatchView() override;

    // The one open view; null while none is open.
    static CWatchView* Current();

    qel::host::AsmWatchModel& Model() { return *model_; }
    // The clock the RAM-monitor sampling reads (the main frame's run poll's).
    void SetClock(std::function<std::uint32_t()> clock);

    // Reads the settings and the automatic file, as the window opens.
    void OnInitialUpdate() override;
    void OnUpdate(CVqbDocView* sender, long hint, void* hintObject) override;
    void OnDraw(QPainter* painter) override;
    // Runs a command of the window's "&Option" menu.
    Q_INVOKABLE void OnCommand(std::uint32_t id);
    qel::host::AsmWatchModel::CellColours DefaultColours() const;

    // The operations other windows use.
    void AddAsmWatch(const QString& text);
    void AddBitAsmWatch(const QString& text);
    void SaveWatchPoints(const char* file);
    void LoadWatchPoints(const char* file);
    QString GetWatchPointPath() const;

    // The drag hooks.
    void StartDragDrop(QPoint pressPoint) override;
    int DropTarget(const QMimeData* data, std::uint32_t dropEffect, QPoint point) override;
    std::uint32_t GetDropEffect(const QMimeData* data, std::uint32_t keyState, QPoint point) override;
    int AutoScrollDrop(const QMimeData* data, std::uint32_t keyState, QPoint point) override;
    QRect DrawDropRect(const QMimeData* data, std::uint32_t keyState, QPoint point) override;

    // Geometry, in viewport pixels.
    int RowHeight() const { return rowHeight_; }
    int CharWidth() const { return charWidth_; }
    struct Column {
        int left = 0;
        int right = 0;
    };
    enum ColumnIndex { kAddress, kExpression, kSize, kRadix, kData };
    std::array<Column, 5> Columns() const;
    // All columns with a 4-byte value, and the header with ten rows.
    QSize sizeHint() const override;
    // The viewport rectangle of a row's cell; rows count from the top row.
    QRect CellRect(int row, ColumnIndex column) const;

    // The prompts.
    std::optional<qel::host::AddWatchAnswer> addWatch(const std::string& expression) override;
    std::optional<qel::host::BitAddWatchAnswer> bitAddWatch(const std::string& symbol) override;
    std::optional<std::int32_t> setValue(std::int32_t rangeKind, std::int32_t inputRadix) override;
    bool confirmDeleteAll() override;
    std::optional<std::string> ramMonitorArea(const std::string& start) override;
    std::optional<qel::host::AccessColours> accessColours(const qel::host::AccessColours& colours) override;
    std::optional<std::int32_t> samplingPeriod(std::int32_t milliseconds) override;
    std::optional<std::string> saveFile() override;
    std::optional<std::string> loadFile() override;

signals:
    // The RAM monitor's tick redrew these rows' Data cells only.
    void DataCellsSampled(const QList<int>& rows);
    // The rows, the cursor or the layout changed: commands may have changed
    // state.
    void CommandStatesChanged();

protected:
    bool event(QEvent* event) override;
    // The frame's close: the settings are written while it is whole.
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
    void UpdateGeometry();
    void UpdateScrollBars();
    int VisibleRows() const;
    int RowAt(int y) const;  // index below the header, -1 on the header
    bool NearExpressionBorder(int x) const;
    void DrawRow(QPainter* painter, int index, const qel::host::AsmWatchRow* row) const;
    void DrawMarkers(QPainter* painter) const;
    void SaveOnClose();

    std::unique_ptr<qel::host::AsmWatchModel> model_;
    std::function<std::uint32_t()> clock_;
    qel::FontDescription fontDescription_{};
    QFont font_;
    int charWidth_ = 8;
    int rowHeight_ = 16;
    bool resizing_ = false;
    int resizeX_ = 0;
    int dragRow_ = -1;
    bool syncingBars_ = false;
    bool saved_ = false;
    QString section_;
    QString key_;
    // Last: a read owed from target work may arrive until it goes.
    qel::host::SkippedRead skipped_;
};
