// A person at a desktop that runs on the offscreen platform, where no tool
// outside the program can see its windows or type into them, and the eyes
// that read a box's text on a display, which the window system's tools
// cannot. Loaded into the program through
// QT_QPA_GENERIC_PLUGINS=qelvarperson:FOLDER, as an input device is, it
// writes what it sees to FOLDER/seen, a line each:
//
//   window TITLE      a window shown, or its title changed
//   menu TITLE        a menu opened
//   box TITLE: TEXT   a message box shown
//   inner TITLE       a window inside a main window shown, or its title
//                     changed
//   status TEXT       a pane of a main window's status bar that shows a
//                     text, or its text changed
//
// and carries out each line a test appends to FOLDER/do:
//
//   keys SEQUENCE     the keys pressed where the keyboard is, as a person
//                     presses them ("Alt+F", "X", "Return")
//   shot FILE         a picture of the window in front saved to FILE
#include <QApplication>
#include <QFile>
#include <QGenericPlugin>
#include <QHash>
#include <QKeySequence>
#include <QLabel>
#include <QMainWindow>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMessageBox>
#include <QPixmap>
#include <QStatusBar>
#include <QStringList>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <memory>
#include <utility>

namespace {

// How often the person looks at the screen and at what it is asked to do.
constexpr int kLookEveryMs = 50;
// How many looks the window in front may take to get the keyboard.
constexpr int kActivationTries = 40;

class Person : public QObject {
public:
    explicit Person(const QString& folder) : seen_(folder + "/seen"), asked_(folder + "/do") {
        seen_.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text);
        connect(&look_, &QTimer::timeout, this, &Person::look);
        look_.start(kLookEveryMs);
    }

private:
    void look() {
        if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return;
        noteWindows();
        doWhatWasAsked();
    }

    // A window that went, or was hidden, is written down again when it
    // shows.
    void noteWindows() {
        QHash<QWidget*, QString> shown;
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (!window->isVisible()) continue;
            QString line;
            if (auto* box = qobject_cast<QMessageBox*>(window))
                line = "box " + box->windowTitle() + ": " + box->text();
            else if (auto* menu = qobject_cast<QMenu*>(window))
                line = "menu " + menu->title();
            else
                line = "window " + window->windowTitle();
            if (shown_.value(window) != line) write(line);
            shown.insert(window, line);
            if (qobject_cast<QMainWindow*>(window)) noteInside(window, shown);
        }
        shown_ = std::move(shown);
    }

    void noteInside(QWidget* main, QHash<QWidget*, QString>& shown) {
        for (QMdiSubWindow* inner : main->findChildren<QMdiSubWindow*>()) {
            if (!inner->isVisible()) continue;
            const QString line = "inner " + inner->windowTitle();
            if (shown_.value(inner) != line) write(line);
            shown.insert(inner, line);
        }
        for (QStatusBar* bar : main->findChildren<QStatusBar*>()) {
            for (QLabel* pane : bar->findChildren<QLabel*>()) {
                if (!pane->isVisible() || pane->text().trimmed().isEmpty()) continue;
                const QString line = "status " + pane->text().simplified();
                if (shown_.value(pane) != line) write(line);
                shown.insert(pane, line);
            }
        }
    }

    // The requests are carried out one at a time in the order asked, each
    // from the event loop, not from the look: a key that opens a modal box
    // runs that box's loop inside the press, and the look, a timer's, would
    // not come again until the box closed.
    void doWhatWasAsked() {
        QFile file(asked_);
        if (!file.open(QIODevice::ReadOnly) || !file.seek(read_)) return;
        const QByteArray more = file.readAll();
        const qsizetype end = more.lastIndexOf('\n');
        if (end < 0) return;
        read_ += end + 1;
        for (const QByteArray& raw : more.left(end).split('\n')) {
            const QString line = QString::fromUtf8(raw).trimmed();
            if (!line.isEmpty()) pending_.append(line);
        }
        if (!carrying_) carryOutNext(0);
    }

    // The next request is due before this one is carried out, so that it
    // still comes while this one's box waits for it.
    void carryOutNext(int afterMs) {
        carrying_ = !pending_.isEmpty();
        if (carrying_) QTimer::singleShot(afterMs, this, [this] { carryOut(); });
    }

    void carryOut() {
        const QString line = pending_.first();
        if (line.startsWith("keys ") && !keyboardTaken()) {
            // With no window manager nothing has the keyboard once a dialog
            // has closed: the window in front gets it first, as a window
            // manager gives it.
            QWidget* front = inFront();
            if (front && activationTries_ < kActivationTries) {
                ++activationTries_;
                front->activateWindow();
                carryOutNext(kLookEveryMs);
                return;
            }
        }
        activationTries_ = 0;
        pending_.removeFirst();
        carryOutNext(0);
        if (line.startsWith("keys ")) press(line.mid(5));
        else if (line.startsWith("shot ")) picture(line.mid(5));
        else write("not understood: " + line);
    }

    static bool keyboardTaken() {
        return QWidget::keyboardGrabber() || QApplication::activePopupWidget() || QApplication::focusWidget() ||
               QApplication::activeWindow();
    }

    // The keys go where the keyboard is: Qt Test's own choice with no widget
    // named (a menu that is open, else the widget with the focus, else the
    // window in front).
    void press(const QString& keys) {
        const QKeySequence sequence = QKeySequence::fromString(keys, QKeySequence::PortableText);
        if (sequence.isEmpty()) {
            write("not understood: keys " + keys);
            return;
        }
        if (!keyboardTaken()) {
            write("no window takes the keys: " + keys);
            return;
        }
        for (int i = 0; i < sequence.count(); ++i) {
            const QKeyCombination key = sequence[i];
            QTest::keyClick(static_cast<QWidget*>(nullptr), key.key(), key.keyboardModifiers());
        }
    }

    void picture(const QString& file) {
        QWidget* front = QApplication::activeWindow();
        if (!front) front = inFront();
        if (!front || !front->grab().save(file)) write("no picture: " + file);
    }

    // The modal window on top, else the main window.
    static QWidget* inFront() {
        if (QWidget* modal = QApplication::activeModalWidget()) return modal;
        for (QWidget* window : QApplication::topLevelWidgets())
            if (window->isVisible() && qobject_cast<QMainWindow*>(window)) return window;
        return nullptr;
    }

    // A text of many lines (a box's) is written as one, its lines joined
    // by blanks.
    void write(QString line) {
        line = line.replace('\n', ' ').trimmed();
        seen_.write(line.toUtf8() + '\n');
        seen_.flush();
    }

    QFile seen_;
    QString asked_;
    qint64 read_ = 0;
    QStringList pending_;
    bool carrying_ = false;
    int activationTries_ = 0;
    QTimer look_;
    QHash<QWidget*, QString> shown_;
};

class PersonPlugin : public QGenericPlugin {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QGenericPluginFactoryInterface_iid FILE "person.json")

public:
    QObject* create(const QString& key, const QString& folder) override {
        if (key.compare("qelvarperson", Qt::CaseInsensitive) != 0 || folder.isEmpty()) return nullptr;
        // The application owns its generic plugins' objects and deletes
        // them as it ends.
        return std::make_unique<Person>(folder).release();
    }
};

}  // namespace

#include "person_plugin.moc"
