// Times the desktop program over the real libraries against qelvarsim, a
// separate process, as scripts/run --desktop starts it: each round runs in a
// fresh process of its own (this program started again, so loading the
// libraries counts), from the start of that process to the main frame shown,
// connected, with the example program loaded. Then, in the same process, it
// opens every window of the BasicWindows and OptionalWindows menus by its
// menu item, answering the box a window asks its address with first (the
// start of the internal RAM), pops up each menu of the menu bar and opens
// the dialogs of the Environment menu. Each is timed to the moment it is
// shown and its events are handled. For every window it also times when its
// content last changed (the window grabbed again and again for a second):
// content that settles late waits for something, and the area of the last
// change says what.
// Prints per step the median over the rounds and the goal.
// Run by hand: desktop_startup_bench [--rounds N] [--caret] [--start-only]
// [--platform P] [work folder]. --platform xcb times on the display DISPLAY
// names; --start-only times the start-up alone.
#include "host/frame/app/desktop_startup.h"
#include "host/frame/app/qt_ui_services.h"
#include "host/frame/app/vqb_core_app.h"
#include "host/frame/mainframe/main_frame.h"
#include "platform/ui/ui_services.h"
#include "tests/support/sim_process.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QImage>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QWindow>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

// Where an address box is answered: the first byte of the internal RAM.
constexpr const char* kAnswerAddress = "400";

double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Handles every event due now, posted ones and paints included.
void settle() {
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents();
        QApplication::processEvents(QEventLoop::AllEvents);
    }
}

bool waitFor(const std::function<bool()>& done, double limitSeconds) {
    const auto start = Clock::now();
    while (!done()) {
        if (secondsSince(start) > limitSeconds) return false;
        QApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

bool exposed(QWidget* widget) {
    return widget->isVisible() && widget->windowHandle() && widget->windowHandle()->isExposed();
}

std::string plain(QString text) { return text.remove(QLatin1Char('&')).toStdString(); }

struct Change {
    double after = 0;  // seconds from the start of the watch
    QRect area;        // of the last change
};

// When the widget's look last changed within `span` seconds, grabbed every
// few milliseconds while the events are handled.
Change lastChange(QWidget* widget, double span) {
    const auto start = Clock::now();
    QImage last = widget->grab().toImage();
    Change change;
    while (secondsSince(start) < span) {
        QApplication::processEvents(QEventLoop::AllEvents, 10);
        QImage now = widget->grab().toImage();
        if (now == last) continue;
        change.after = secondsSince(start);
        change.area = QRect();
        if (now.size() != last.size()) {
            change.area = now.rect();
        } else {
            for (int y = 0; y < now.height(); ++y)
                for (int x = 0; x < now.width(); ++x)
                    if (now.pixel(x, y) != last.pixel(x, y)) change.area |= QRect(x, y, 1, 1);
        }
        last = std::move(now);
    }
    return change;
}

// Answers the boxes a command opens as a person would: an empty address
// field gets kAnswerAddress, then the box its OK (or, in cancel mode, is
// cancelled, so that settings stay as they are). A box that does not go
// after a few answers is ended, so that no round waits for ever.
class BoxAnswerer {
public:
    BoxAnswerer() {
        timer_.setInterval(1);
        QObject::connect(&timer_, &QTimer::timeout, [this] { tick(); });
        timer_.start();
    }

    // Starts a command's watch: times count from `since`.
    void arm(Clock::time_point since, bool cancel) {
        since_ = since;
        cancel_ = cancel;
        shownAfter.reset();
        answeredAfter.reset();
        titles.clear();
    }

    std::optional<double> shownAfter;     // the first box, exposed and painted
    std::optional<double> answeredAfter;  // the last answer
    std::vector<std::string> titles;      // every box seen, in order
    std::vector<std::string> stuck;       // boxes that had to be ended

private:
    void tick() {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || !exposed(modal)) return;
        if (modal != current_) {
            current_ = modal;
            answers_ = 0;
            settle();
            if (!shownAfter) shownAfter = secondsSince(since_);
            std::string title = plain(modal->windowTitle());
            if (auto* box = qobject_cast<QMessageBox*>(modal)) title += ": " + box->text().toStdString();
            titles.push_back(title);
        }
        answer(modal);
        answeredAfter = secondsSince(since_);
    }

    void answer(QWidget* modal) {
        auto* dialog = qobject_cast<QDialog*>(modal);
        if (++answers_ > 3) {
            stuck.push_back(plain(modal->windowTitle()));
            if (dialog) dialog->done(QDialog::Rejected);
            else modal->close();
            return;
        }
        if (cancel_ || !dialog) {
            modal->close();
            return;
        }
        for (QComboBox* field : dialog->findChildren<QComboBox*>())
            if (field->isEditable() && field->isVisible() && field->currentText().isEmpty())
                field->setEditText(QString::fromLatin1(kAnswerAddress));
        if (QAbstractButton* ok = okButton(*dialog)) ok->click();
        else dialog->accept();
    }

    static QAbstractButton* okButton(QDialog& dialog) {
        for (QDialogButtonBox* buttons : dialog.findChildren<QDialogButtonBox*>())
            if (QAbstractButton* ok = buttons->button(QDialogButtonBox::Ok)) return ok;
        for (QPushButton* button : dialog.findChildren<QPushButton*>())
            if (button->isVisible() && button->isEnabled() && plain(button->text()) == "OK") return button;
        return nullptr;
    }

    QTimer timer_;
    Clock::time_point since_ = Clock::now();
    bool cancel_ = false;
    QPointer<QWidget> current_;
    int answers_ = 0;
};

// A round's figures, "name<TAB>seconds" lines, and notes, "note<TAB>text".
struct Report {
    std::string text;
    void figure(const std::string& name, double seconds) { text += name + "\t" + std::to_string(seconds) + "\n"; }
    void note(const std::string& line) { text += "note\t" + line + "\n"; }
};

// The frame gets the focus, as a window manager gives it to a new window
// and back once a box closes: a focused field's caret blinks (--caret).
void activate(QWidget& frame) {
    if (frame.isActiveWindow()) return;
    frame.activateWindow();
    waitFor([&frame] { return frame.isActiveWindow(); }, 2);
}

// A menu item that does something, with the menus it sits in, outermost first.
struct MenuItem {
    std::vector<QMenu*> menus;
    QAction* action = nullptr;
};

// Pops the menus up and down again, as a person's way to the item goes:
// menus build their items and ask the commands when they open.
void passThrough(const std::vector<QMenu*>& menus, qel::host::CMainFrame& frame) {
    for (QMenu* menu : menus) {
        menu->popup(frame.mapToGlobal(QPoint(0, 0)));
        settle();
    }
    for (auto at = menus.rbegin(); at != menus.rend(); ++at) (*at)->hide();
    settle();
}

void menuItems(std::vector<QMenu*> menus, qel::host::CMainFrame& frame, std::vector<MenuItem>& into) {
    passThrough(menus, frame);
    for (QAction* action : menus.back()->actions()) {
        if (action->isSeparator()) continue;
        if (QMenu* sub = action->menu()) {
            std::vector<QMenu*> deeper = menus;
            deeper.push_back(sub);
            menuItems(deeper, frame, into);
        } else {
            into.push_back({menus, action});
        }
    }
}

std::set<QWidget*> openWindows(qel::host::CMainFrame& frame) {
    std::set<QWidget*> windows;
    for (QMdiSubWindow* child : frame.mdiArea()->subWindowList()) windows.insert(child);
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top != &frame && top->isVisible() && !qobject_cast<QMenu*>(top)) windows.insert(top);
    return windows;
}

// Opens the window of each item of the window menus, times it and closes
// it again, so that every window opens beside the same few.
void timeWindows(qel::host::CMainFrame& frame, BoxAnswerer& boxes, Report& report) {
    std::vector<MenuItem> items;
    for (QAction* action : frame.menuBar()->actions()) {
        const std::string name = plain(action->text());
        if (action->menu() && (name == "BasicWindows" || name == "OptionalWindows"))
            menuItems({action->menu()}, frame, items);
    }
    for (const MenuItem& item : items) {
        const std::string what = plain(item.action->text());
        passThrough(item.menus, frame);
        if (!item.action->isEnabled()) {
            report.note(what + ": disabled");
            continue;
        }
        const std::set<QWidget*> before = openWindows(frame);
        const auto opened = Clock::now();
        boxes.arm(opened, false);
        item.action->trigger();
        settle();
        const double seconds = secondsSince(opened);
        QWidget* window = nullptr;
        for (QWidget* now : openWindows(frame))
            if (!before.count(now)) window = now;
        for (const std::string& title : boxes.titles) report.note(what + ": box " + title);
        if (window && boxes.shownAfter) {
            report.figure("box of " + what, *boxes.shownAfter);
            report.figure("open " + what + " (from the answer)", seconds - boxes.answeredAfter.value_or(0));
        } else if (boxes.shownAfter) {
            report.figure("open " + what, *boxes.shownAfter);
            continue;
        } else if (window) {
            report.figure("open " + what, seconds);
        } else if ((window = frame.mdiArea()->activeSubWindow())) {
            report.figure("bring up " + what, seconds);
        } else {
            report.note(what + ": no window");
            continue;
        }
        activate(frame);
        const Change change = lastChange(window, 1.0);
        report.figure(what + ": content last changed after", change.after);
        if (change.after > 0)
            report.note(what + ": last change " + std::to_string(change.area.width()) + "x" +
                        std::to_string(change.area.height()) + " px at " + std::to_string(change.area.x()) + "," +
                        std::to_string(change.area.y()) + " after " + std::to_string(change.after) + " s");
        if (before.count(window) == 0) {
            window->close();
            settle();
        }
    }
}

void timeMenus(qel::host::CMainFrame& frame, Report& report) {
    for (QAction* action : frame.menuBar()->actions()) {
        QMenu* menu = action->menu();
        if (!menu) continue;
        const auto opened = Clock::now();
        menu->popup(frame.mapToGlobal(QPoint(0, 0)));
        settle();
        const double seconds = secondsSince(opened);
        if (menu->isVisible()) report.figure("menu " + plain(action->text()), seconds);
        menu->hide();
        settle();
    }
}

// The dialogs of the Environment menu, shown and then cancelled.
void timeDialogs(qel::host::CMainFrame& frame, BoxAnswerer& boxes, Report& report) {
    const std::vector<std::pair<std::uint32_t, const char*>> dialogs{
        {41150, "initial settings dialog"}, {41151, "start-up dialog"}, {41152, "customize dialog"}};
    for (const auto& [command, what] : dialogs) {
        boxes.arm(Clock::now(), true);
        frame.router().run(command);
        settle();
        if (boxes.shownAfter) report.figure(std::string("open ") + what, *boxes.shownAfter);
        else report.note(std::string(what) + ": not shown");
    }
}

// One round in this process, started at `start`; the report to standard output.
int round(Clock::time_point start, const fs::path& settings, const fs::path& program, bool keepCaret,
          bool startOnly) {
    Report report;
    // Where the start-up time goes: starting the process and loading its
    // libraries, the application object, the start-up order (libraries,
    // target, frame, program), the frame's first showing.
    report.figure("start: to main", secondsSince(start));
    int argc = 1;
    char name[] = "qelvar";
    char* argv[] = {name, nullptr};
    QApplication application(argc, argv);
    report.figure("start: to the application object", secondsSince(start));
    // A blinking caret changes a window's look every half flash time: it
    // is not content that waits for something (--caret keeps it).
    if (!keepCaret) QApplication::setCursorFlashTime(0);
    qel::ui::installUiServices(std::make_shared<qel::host::QtUiServices>());
    qel::host::DesktopStartup startup(
        vqbApp(), QELVAR_BIN_DIR "/qelvar",
        {"-INITDIR=\"" + settings.string() + "\"", "-LOAD=\"" + program.string() + "\""});
    if (startup.InitInstance() != 1 || !startup.frame()) {
        std::fprintf(stderr, "start-up failed: %s\n", startup.steps().failureReason().c_str());
        return 1;
    }
    report.figure("start: to the end of the start-up order", secondsSince(start));
    qel::host::CMainFrame& frame = *startup.frame();
    if (!waitFor([&frame] { return exposed(&frame); }, 10)) return 2;
    settle();
    report.figure("start to the connected frame with the program", secondsSince(start));
    // The processor time of it, which a busy machine does not stretch.
    rusage used{};
    getrusage(RUSAGE_SELF, &used);
    report.figure("start: processor time of this process",
                  double(used.ru_utime.tv_sec + used.ru_stime.tv_sec) +
                      double(used.ru_utime.tv_usec + used.ru_stime.tv_usec) / 1e6);
    // The title names the program once it is loaded.
    if (!frame.windowTitle().contains(QString::fromStdString(program.string()))) {
        std::fprintf(stderr, "the program is not loaded: %s\n", qPrintable(frame.windowTitle()));
        return 3;
    }
    activate(frame);
    BoxAnswerer boxes;
    if (!startOnly) {
        timeWindows(frame, boxes, report);
        timeMenus(frame, report);
        timeDialogs(frame, boxes, report);
    }
    for (const std::string& title : boxes.stuck) report.note("box ended unanswered: " + title);
    std::fwrite(report.text.data(), 1, report.text.size(), stdout);
    std::fflush(stdout);
    startup.ExitInstance();
    qel::ui::installUiServices(nullptr);
    return 0;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n == 0 ? 0 : n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

std::string loadAverage() {
    std::ifstream in("/proc/loadavg");
    std::string line;
    std::getline(in, line);
    return line;
}

std::string replaced(std::string text, const std::vector<std::pair<std::string, std::string>>& pairs) {
    for (const auto& [from, to] : pairs)
        for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
            text.replace(at, from.size(), to);
    return text;
}

// Runs one round in a new process of this program; its report, empty when
// it failed.
std::string runRound(const fs::path& folder, const fs::path& program, const std::vector<std::string>& flags) {
    int channel[2];
    if (pipe(channel) != 0) return {};
    const auto start = Clock::now().time_since_epoch().count();
    const pid_t pid = fork();
    if (pid == 0) {
        close(channel[0]);
        dup2(channel[1], STDOUT_FILENO);
        close(channel[1]);
        const std::string startText = std::to_string(start);
        std::vector<const char*> args{"desktop_startup_bench", "--round", startText.c_str(), folder.c_str(),
                                      program.c_str()};
        for (const std::string& flag : flags) args.push_back(flag.c_str());
        args.push_back(nullptr);
        execv("/proc/self/exe", const_cast<char* const*>(args.data()));
        _exit(127);
    }
    close(channel[1]);
    std::string report;
    char buffer[4096];
    for (ssize_t n; (n = read(channel[0], buffer, sizeof buffer)) > 0;) report.append(buffer, std::size_t(n));
    close(channel[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "a round failed (status %d)\n", status);
        return {};
    }
    return report;
}

}  // namespace

int main(int argc, char** argv) {
    // A round: --round START FOLDER PROGRAM [flags], START in steady-clock ticks.
    if (argc >= 5 && std::string(argv[1]) == "--round") {
        const Clock::time_point start{Clock::duration{std::atoll(argv[2])}};
        const std::vector<std::string> flags(argv + 5, argv + argc);
        const auto given = [&flags](const char* flag) { return std::find(flags.begin(), flags.end(), flag) != flags.end(); };
        return round(start, argv[3], argv[4], given("--caret"), given("--start-only"));
    }
    int rounds = 5;
    std::vector<std::string> flags;
    std::string platform = "offscreen";
    fs::path dir = fs::temp_directory_path() / "qelvar_desktop_bench";
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--rounds" && i + 1 < argc) rounds = std::max(1, std::atoi(argv[++i]));
        else if (arg == "--platform" && i + 1 < argc) platform = argv[++i];
        else if (arg == "--caret" || arg == "--start-only") flags.push_back(arg);
        else if (!arg.starts_with("--")) dir = arg;
        else {
            std::fprintf(stderr,
                         "usage: desktop_startup_bench [--rounds N] [--caret] [--start-only] [--platform P] [work folder]\n");
            return 2;
        }
    }
    setenv("QT_QPA_PLATFORM", platform.c_str(), 1);
    fs::create_directories(dir);
    // Qt wants a private runtime folder; the bench's own keeps the user's alone.
    const fs::path runtime = dir / "runtime";
    fs::create_directories(runtime);
    fs::permissions(runtime, fs::perms::owner_all);
    setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    const fs::path program = dir / "first_program.elf";
    const std::string build = "'" QELVAR_SOURCE_DIR "/examples/build_first_program.sh' '" + program.string() + "'";
    if (std::system(build.c_str()) != 0) {
        std::fprintf(stderr, "could not build the example program (gcc -m32)\n");
        return 1;
    }
    std::string why;
    auto sim = qel::test::SimProcess::start("qelvarsim", {"--tcp", "0"}, why);
    if (!sim || !sim->tcpPort()) {
        std::fprintf(stderr, "qelvarsim: %s\n", sim ? sim->firstLine().c_str() : why.c_str());
        return 1;
    }
    // The settings scripts/run --desktop writes, with the simulator's port.
    std::ifstream in(QELVAR_SOURCE_DIR "/examples/desktop_settings.ini.in");
    std::stringstream text;
    text << in.rdbuf();
    const std::string line = sim->firstLine();
    const std::string port = line.substr(line.find('(') + 1, line.find(')') - line.find('(') - 1);
    const std::string settings = replaced(text.str(), {{"@BIN@", QELVAR_BIN_DIR}, {"@LANPORT@", port}});

    std::vector<std::string> order;
    std::map<std::string, std::vector<double>> figures;
    std::vector<std::string> notes;
    for (int r = 0; r < rounds; ++r) {
        // Each round from the same settings: the last round's window places
        // and open windows are not carried over.
        const fs::path folder = dir / ("round" + std::to_string(r));
        fs::remove_all(folder);
        fs::create_directories(folder);
        std::ofstream(folder / "qelvar.ini") << settings;
        const std::string report = runRound(folder, program, flags);
        if (report.empty()) return 1;
        std::istringstream lines(report);
        for (std::string l; std::getline(lines, l);) {
            const auto tab = l.find('\t');
            if (tab == std::string::npos) continue;
            const std::string name = l.substr(0, tab);
            if (name == "note") {
                if (r == 0) notes.push_back(l.substr(tab + 1));
                continue;
            }
            if (!figures.count(name)) order.push_back(name);
            figures[name].push_back(std::atof(l.c_str() + tab + 1));
        }
    }
    std::printf("desktop over the real libraries, %s, %d rounds, load average %s\n", platform.c_str(), rounds,
                loadAverage().c_str());
    for (const std::string& name : order) {
        const bool start = name.starts_with("start to");
        const bool settles = name.find("content") != std::string::npos;
        std::printf("  %-60s median %.3f s%s\n", name.c_str(), median(figures[name]),
                    start ? " (goal under 0.5)" : settles || name.starts_with("start") ? "" : " (goal under 0.2)");
    }
    std::printf("notes of the first round:\n");
    for (const std::string& note : notes) std::printf("  %s\n", note.c_str());
    return 0;
}
