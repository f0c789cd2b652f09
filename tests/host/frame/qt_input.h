// The person's hand under Qt Test: a drag with the left button, and the
// answer to the modal dialog the next event opens.
#pragma once

#include <QApplication>
#include <QTimer>
#include <QTest>

namespace qel::host::test {

inline void drag(QWidget* widget, QPoint from, QPoint to) {
    QTest::mousePress(widget, Qt::LeftButton, {}, from);
    QTest::mouseMove(widget, to);
    QTest::mouseRelease(widget, Qt::LeftButton, {}, to);
}

// Fills the dialog and leaves it open for the code under test to close.
template <typename Dialog, typename Fill>
void answerNext(Fill fill) {
    QTimer::singleShot(0, [fill] {
        if (auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget())) fill(*dialog);
    });
}

// Fills the dialog, then presses OK or Cancel.
template <typename Dialog, typename Fill>
void answerNext(Fill fill, bool ok) {
    QTimer::singleShot(0, [fill, ok] {
        auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget());
        if (!dialog) return;
        fill(*dialog);
        if (ok)
            dialog->accept();
        else
            dialog->reject();
    });
}

}  // namespace qel::host::test
