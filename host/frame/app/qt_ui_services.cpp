#include "host/frame/app/qt_ui_services.h"

#include "host/frame/app/escape_answer.h"
#include "host/frame/app/held_close.h"
#include "host/frame/app/help_file.h"
#include "host/frame/dialogs/window_disabler.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QInputDialog>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>
#include <QMainWindow>
#include <QMessageBox>
#include <QProgressDialog>
#include <QWindow>

namespace qel::host {
namespace {

QString toQString(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

QMessageBox::Icon boxIcon(ui::Icon icon) {
    switch (icon) {
    case ui::Icon::Information: return QMessageBox::Information;
    case ui::Icon::Warning: return QMessageBox::Warning;
    case ui::Icon::Error: return QMessageBox::Critical;
    case ui::Icon::Question: return QMessageBox::Question;
    case ui::Icon::None: break;
    }
    return QMessageBox::NoIcon;
}

QMessageBox::StandardButtons boxButtons(ui::Buttons buttons) {
    switch (buttons) {
    case ui::Buttons::OkCancel: return QMessageBox::Ok | QMessageBox::Cancel;
    case ui::Buttons::YesNo: return QMessageBox::Yes | QMessageBox::No;
    case ui::Buttons::YesNoCancel: return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    case ui::Buttons::Ok: break;
    }
    return QMessageBox::Ok;
}

ui::Answer answerOf(int button) {
    switch (button) {
    case QMessageBox::Cancel: return ui::Answer::Cancel;
    case QMessageBox::Yes: return ui::Answer::Yes;
    case QMessageBox::No: return ui::Answer::No;
    default: return ui::Answer::Ok;
    }
}

class QtProgress final : public ui::ProgressDialog {
public:
    QtProgress(std::string_view title, std::string_view text, bool cancellable)
        : dialog_(toQString(text), cancellable ? QStringLiteral("Cancel") : QString(), 0, 100,
                  QtUiServices::boxOwner()) {
        dialog_.setWindowTitle(toQString(title));
        dialog_.setMinimumDuration(0);
        // The caller closes the dialog by destroying it. Left to itself the
        // dialog would hide at 100 %, and a reader that goes on updating
        // after its last item would find a window that is never exposed.
        dialog_.setAutoClose(false);
        dialog_.setAutoReset(false);
        label_ = dialog_.findChild<QLabel*>();
        // Every event is let through while the work runs, so that Cancel
        // and a close are seen; the window under the box takes no commands
        // meanwhile.
        ownerDisabled_.disable(dialog_.parentWidget());
        // The box is a window of the owner's and would go disabled with it:
        // its Cancel and Escape must still reach it.
        dialog_.setEnabled(true);
        dialog_.show();
        paintNow(dialog_);
    }
    void setText(std::string_view text) override {
        const QString shown = toQString(text);
        // Readers update per item: the same text again needs no drawing.
        if (shown == dialog_.labelText()) return;
        dialog_.setLabelText(shown);
        // Only the text is drawn again: the bar (costly in some styles)
        // draws itself when its value changes.
        paintNow(label_ ? static_cast<QWidget&>(*label_) : dialog_);
    }
    void setPercent(int percent) override { dialog_.setValue(percent); }
    bool cancelled() const override {
        {
            const WorkBelowLoop below;
            QApplication::processEvents();
        }
        // A close of the desktop cancels what it waits for.
        return dialog_.wasCanceled() || closeHeld();
    }

private:
    // The caller may go on to wait for the target without pumping: the text
    // must be on the screen before that, not once the wait is over. A window
    // just shown is painted once the window system has exposed it, which
    // takes a few round trips, so those are waited for (briefly). All events
    // go through, the person's too: a click on Cancel or a close of the
    // desktop is what the work must hear of (a close is held until the work
    // has returned).
    void paintNow(QWidget& part) {
        const WorkBelowLoop below;
        QElapsedTimer waited;
        waited.start();
        QWindow* window = dialog_.windowHandle();
        while (window && dialog_.isVisible() && !window->isExposed() && waited.elapsed() < kExposeWaitMs)
            QApplication::processEvents(QEventLoop::AllEvents, 10);
        part.repaint();
        QApplication::processEvents();
    }

    static constexpr qint64 kExposeWaitMs = 500;
    QProgressDialog dialog_;
    WindowDisabler ownerDisabled_;
    QLabel* label_ = nullptr;  // the dialog's own
};

}  // namespace

namespace {

// How many windows own `window`, up to `owner`; -1 when `owner` is not one.
int ownedDepth(const QWidget* window, const QWidget* owner) {
    int depth = 0;
    for (const QWidget* up = window->parentWidget(); up; up = up->parentWidget()) {
        if (up->isWindow()) ++depth;
        if (up == owner) return depth;
    }
    return -1;
}

// A box owned by a disabled window is disabled with it: drawn greyed, it
// takes no answer, and its loop waits for nobody. A progress box keeps the
// window under it disabled and takes input itself: a box that comes while
// it shows (a close's question) goes over it, the innermost one.
QWidget* answerableOwner(QWidget* window) {
    if (!window || window->isEnabled()) return window;
    QWidget* over = window;
    int overDepth = 0;
    for (QWidget* shown : QApplication::topLevelWidgets()) {
        if (!shown->isVisible() || !shown->isEnabled()) continue;
        const int depth = ownedDepth(shown, window);
        if (depth > overDepth) {
            over = shown;
            overDepth = depth;
        }
    }
    return over;
}

}  // namespace

QWidget* QtUiServices::boxOwner() {
    if (QWidget* modal = QApplication::activeModalWidget()) return answerableOwner(modal);
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (qobject_cast<QMainWindow*>(widget) && widget->isVisible()) return answerableOwner(widget);
    return nullptr;
}

ui::Answer QtUiServices::messageBox(std::string_view text, std::string_view title,
                                    ui::Buttons buttons, ui::Icon icon) {
    QMessageBox box(boxIcon(icon), toQString(title), toQString(text), boxButtons(buttons),
                    boxOwner());
    box.exec();
    // A box ended with no button pressed (its loop told to quit) answers
    // as its Escape does, never with a consent nobody gave.
    QAbstractButton* pressed = box.clickedButton();
    if (!pressed) pressed = escapeButtonOf(box);
    return answerOf(box.standardButton(pressed));
}

void QtUiServices::beep() { QApplication::beep(); }

bool QtUiServices::controlKeyHeld() {
    return (QGuiApplication::queryKeyboardModifiers() & Qt::ControlModifier) != 0;
}

std::unique_ptr<ui::ProgressDialog> QtUiServices::openProgress(std::string_view title,
                                                               std::string_view text,
                                                               bool cancellable) {
    return std::make_unique<QtProgress>(title, text, cancellable);
}

bool QtUiServices::ask(std::string_view question, std::string_view title) {
    return messageBox(question, title, ui::Buttons::YesNo, ui::Icon::Question) == ui::Answer::Yes;
}

void QtUiServices::pause(std::string_view message) {
    messageBox(message, "Pause", ui::Buttons::Ok, ui::Icon::Information);
}

std::optional<std::string> QtUiServices::readDataLine(std::string_view prompt) {
    QInputDialog dialog(boxOwner());
    dialog.setObjectName(QStringLiteral("DataLineDialog"));
    dialog.setInputMode(QInputDialog::TextInput);
    dialog.setWindowTitle(QStringLiteral("Data"));
    dialog.setLabelText(QString::fromUtf8(prompt.data(), qsizetype(prompt.size())));
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return dialog.textValue().toStdString();
}

void QtUiServices::countDown(int seconds) {
    if (seconds == 0) return;
    QDialog dialog(boxOwner());
    dialog.setObjectName(QStringLiteral("CountDownDialog"));
    dialog.setWindowTitle(QStringLiteral("Sleep"));
    auto* layout = new QVBoxLayout(&dialog);
    auto* remaining = new QLabel(&dialog);
    remaining->setObjectName(QStringLiteral("remaining"));
    remaining->setAlignment(Qt::AlignCenter);
    layout->addWidget(remaining);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Cancel, &dialog);
    layout->addWidget(buttons);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    int left = seconds;
    const auto show = [&] {
        remaining->setText(left < 0 ? QStringLiteral("Sleeping...") : QStringLiteral("%1 sec").arg(left));
    };
    show();
    QTimer tick;
    tick.setInterval(1000);
    QObject::connect(&tick, &QTimer::timeout, &dialog, [&] {
        if (left < 0) return;
        if (--left <= 0) {
            dialog.accept();
            return;
        }
        show();
    });
    tick.start();
    dialog.exec();
}

void QtUiServices::showHelp(int context) { showHelpFile(context, openUrl_); }

std::string QtUiServices::chooseFolder(std::string_view title, std::string_view startFolder) {
    const QString chosen = QFileDialog::getExistingDirectory(
        boxOwner(), QString::fromUtf8(title.data(), qsizetype(title.size())),
        QString::fromUtf8(startFolder.data(), qsizetype(startFolder.size())),
        QFileDialog::ShowDirsOnly);
    return chosen.toStdString();
}

}  // namespace qel::host
