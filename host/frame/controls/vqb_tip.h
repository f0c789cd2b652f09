// A small bordered popup with one or more lines of text next to a point of
// a window, in a chosen background colour and font, as the source view shows
// values under the mouse. It never takes the focus and is never clipped to
// the screen.
#pragma once

#include "platform/portable_types.h"

#include <QPoint>
#include <QSize>
#include <QString>
#include <QStringList>

#include <QPointer>

class QFont;
class QWidget;

class QEL_EXPORT CVqbTip {
public:
    static constexpr int kHide = 0;
    static constexpr int kShowNoActivate = 4;

    CVqbTip();
    ~CVqbTip();
    CVqbTip(const CVqbTip&) = delete;
    CVqbTip& operator=(const CVqbTip&) = delete;

    void SetColor(qel::Colour colour) { colour_ = colour; }
    void SetOffSet(QPoint offset) { offset_ = offset; }
    void SetOffSet(int x, int y) { offset_ = QPoint(x, y); }
    QPoint GetOffSet() const { return offset_; }
    void SetExtSize(int cx, int cy) { extent_ = QSize(cx, cy); }
    void SetExtSize(QSize extent) { extent_ = extent; }
    QSize GetExtSize() const { return extent_; }

    // Makes the hidden tip window owned by the owner; 1, or 0 without one.
    int Create(QWidget* owner);
    // Hiding a visible tip also repaints what it covered of its owner.
    void ShowWindow(int command);

    // Shows the lines at point + offset of the window; 0 when the tip was
    // not created.
    int OpenWindow(QWidget* window, QPoint point, const QString& text, const QFont* font);
    int OpenWindow(QWidget* window, QPoint point, const QString& text, qel::Colour colour,
                   const QFont* font);
    int OpenWindow(QWidget* window, QPoint point, const QStringList& lines, const QFont* font);
    int OpenWindow(QWidget* window, QPoint point, const QStringList& lines, qel::Colour colour,
                   const QFont* font);

    QWidget* Window() const;

private:
    class TipWindow;
    // Owned by the tip, unless its owner window went first and took it along.
    QPointer<QWidget> window_;
    TipWindow* tipWindow() const;
    QWidget* owner_ = nullptr;
    QSize extent_{5, 5};
    QPoint offset_{0, 18};
    qel::Colour colour_ = 0xC0FFFF;
};
