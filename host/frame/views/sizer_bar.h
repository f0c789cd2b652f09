// A splitter whose handle the user drags between two neighbours, never
// making either smaller than its minimum or larger than its maximum, and
// whose drag Escape cancels, putting the split back where it was.
#pragma once

#include "platform/portable_types.h"

#include <QList>
#include <QSplitter>

class QEL_EXPORT CSizerBar : public QSplitter {
    Q_OBJECT
public:
    explicit CSizerBar(Qt::Orientation orientation, QWidget* parent = nullptr);

    bool isDragging() const { return dragging_; }

protected:
    QSplitterHandle* createHandle() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool dragging_ = false;
    bool cancelled_ = false;
    QList<int> sizesAtPress_;
};
