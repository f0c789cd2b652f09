// The base of views that show text in lines and columns with a fixed-pitch
// font (the source views): columns side by side from the left edge, the last
// visible one reaching the right edge; text clipped to a cell and shifted by
// a horizontal position counted in characters, or drawn as a header cell;
// column borders the user drags in the header line; and a per-view font that
// follows the display font until the window picks its own.
#pragma once

#include "host/frame/views/column_layout.h"
#include "host/frame/views/core_view.h"
#include "host/frame/views/text_grid.h"
#include "host/frame/controls/draw_3d.h"

#include <QFont>
#include <QRect>
#include <QRectF>
#include <QString>

#include <string_view>

class CVqbCoreWnd;

class QEL_EXPORT CVqbView : public CCoreView {
    Q_OBJECT
public:
    // The document's event code for a change of the display font.
    static constexpr long kHintDisplayFont = 1200;
    static constexpr std::uint32_t kCmdOptionFont = 42000;

    explicit CVqbView(QWidget* parent = nullptr);
    ~CVqbView() override;

    // Lays the view out for a new client size; the base does nothing. The
    // view calls it itself after the font changed.
    virtual void OnSize(unsigned type, int cx, int cy);

    void OnUpdate(CVqbDocView* sender, long hint, void* hintObject) override;

    // Columns; each returns 1, or 0 when no column has the id.
    int CreateColumn(int id, int width, int variable = 1, int visible = 1);
    int DeleteColumn(int id);
    int SetColumn(int id, int width, int variable, int visible);
    int SetWidth(int id, int width);
    int VariableWidth(int id, int variable);
    int DispColumn(int id, int visible);
    int MoveColumn(int, int, int) { return 1; }
    int IsDisp(int id) const;
    int GetRectColumn(int id, int line, QRect& rect) const;
    int GetRectColumn(int id, int line, QRect* rect) const;
    long PtInColumn(QPoint point, int* id) const;
    const qel::host::ColumnLayout& Columns() const { return columns_; }

    // Text in a cell (line 0 is the header line).
    int TextOutA(int id, QPainter* painter, int line, const QString& text);
    // The bytes of a line as the file holds them, one column each
    // (`text_cells.h`), shifted by the horizontal position.
    int ScrollTextOut(int id, QPainter* painter, int line, std::string_view bytes);
    int Draw3DTextOut(int id, QPainter* painter, int line, const QString& text, int pressed,
                      unsigned alignment);
    int ScrollDraw3DTextOut(int id, QPainter* painter, int line, const QString& text, int pressed,
                            unsigned alignment);

    // The width of a character rounded up to whole pixels: a cell of n
    // characters holds them.
    int GetcxChar() const { return charWidth_; }
    // Where the characters of the column's cells stand, scrolled as
    // `ScrollTextOut` draws them.
    qel::host::TextGrid ScrolledGrid(int id) const;
    int GetcyChar() const { return lineHeight_; }
    QFont SelectFont(QPainter* painter);
    void ReleaseFont(QPainter* painter);
    void CalcFont();
    void CreateFontA();
    const qel::FontDescription& FontDescription() const { return description_; }
    // Takes the description over as the view's font and lays the view out.
    void SetFontDescription(const qel::FontDescription& description);

    // The view's own font, under key + "Font" of the section.
    int LoadInformation(const QString& section, const QString& key, CVqbCoreWnd* frame);
    int SaveInformation(const QString& section, const QString& key, CVqbCoreWnd* frame);

    void SetHScrollRange(int range);
    int SetHScrollPos(int position);
    int HScrollPosition() const { return hPosition_; }

    // Lets the user pick a fixed-pitch font for this view.
    void OnOptionFont();

    // The border being dragged, if any, and where it is.
    bool IsBorderDragging() const { return borderDrag_; }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void fontChanged(const qel::FontDescription& description);
    // One character drawn at the baseline, its ink kept inside the cell.
    void drawInCell(QPainter* painter, const QRectF& cell, int baseline, const QString& text);
    int clientRight() const;

    int charWidth_ = 8;
    // The font's real advance of a character, with its fraction.
    double charAdvance_ = 8;
    // Whether every printable ASCII character advances by it, so that a run
    // of them drawn as one string keeps to the columns.
    bool evenAdvances_ = true;
    int lineHeight_ = 16;
    int hPosition_ = 0;
    qel::host::ColumnLayout columns_;
    QFont font_;
    QFont previousFont_;
    qel::FontDescription description_;
    CDraw3D painter3d_;
    bool borderDrag_ = false;
    int draggedColumn_ = -1;
    int track_ = 0;
};
