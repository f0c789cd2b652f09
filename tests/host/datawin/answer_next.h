// Answering a window's modal dialog from a test: the dialog opens inside the
// command the test runs, so the answer is queued before the command.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QTimer>

#include <functional>

namespace qel::host::test {

// Answers the next modal dialog of type D once the event loop runs.
template <class D>
void answerNext(std::function<void(D&)> fill) {
    QTimer::singleShot(0, [fill] {
        auto* dialog = qobject_cast<D*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        fill(*dialog);
        dialog->accept();
    });
}

}  // namespace qel::host::test
