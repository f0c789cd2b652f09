#include "host/frame/views/sizer_bar.h"

#include <QKeyEvent>
#include <QSplitterHandle>

CSizerBar::CSizerBar(Qt::Orientation orientation, QWidget* parent)
    : QSplitter(orientation, parent) {
    // Neighbours keep their minimum: a drag stops there instead of folding
    // one away.
    setChildrenCollapsible(false);
}

QSplitterHandle* CSizerBar::createHandle() {
    QSplitterHandle* handle = QSplitter::createHandle();
    handle->installEventFilter(this);
    return handle;
}

bool CSizerBar::eventFilter(QObject* watched, QEvent* event) {
    auto* handle = qobject_cast<QSplitterHandle*>(watched);
    if (!handle) return QSplitter::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        dragging_ = true;
        cancelled_ = false;
        sizesAtPress_ = sizes();
        // The key that cancels reaches the handle while the button is down.
        handle->grabKeyboard();
        break;
    case QEvent::MouseMove:
        // After a cancel the rest of the drag moves nothing.
        if (cancelled_) return true;
        break;
    case QEvent::MouseButtonRelease: {
        const bool swallow = cancelled_;
        if (dragging_) handle->releaseKeyboard();
        dragging_ = false;
        cancelled_ = false;
        if (swallow) return true;
        break;
    }
    case QEvent::KeyPress:
        if (dragging_ && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
            setSizes(sizesAtPress_);
            handle->releaseKeyboard();
            dragging_ = false;
            cancelled_ = true;
            return true;
        }
        break;
    default: break;
    }
    return QSplitter::eventFilter(watched, event);
}
