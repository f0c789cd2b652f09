// Times the desktop program over the real libraries against qelvarsim, under
// the offscreen platform: each round in a child process of its own, from the
// child's start (the application object not made yet) to the main frame
// shown, connected, with the example program loaded, as scripts/run
// --desktop starts it; then, in the same child, built-in windows opened by
// their commands, each menu of the menu bar popped up and a few dialogs opened,
// each to the moment it is shown and its events are handled. For every
// window it also times when its content last changed (the window grabbed
// again and again for a second): content that settles late waits for
// something.
// Prints per step the median over the rounds and the goal.
// Run by hand: desktop_startup_bench [--rounds N] [--caret] [work folder].
#include "host/frame/app/desktop_startup.h"
#include "host/frame/app/qt_ui_services.h"
#include "host/frame/app/vqb_core_app.h"
#include "host/frame/mainframe/main_frame.h"
#include "platform/ui/ui_services.h"
#include "tests/support/sim_process.h"

#include <QApplication>
#include <QImage>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTimer>
#include <QWindow>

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
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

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

// When the widget's look last changed within `span` seconds, grabbed every
// few milliseconds while the events are handled.
double lastChange(QWidget* widget, double span) {
    const auto start = Clock::now();
    QImage last = widget->grab().toImage();
    double changed = 0;
    while (secondsSince(start) < span) {
        QApplication::processEvents(QEventLoop::AllEvents, 10);
        QImage now = widget->grab().toImage();
        if (now != last) {
            changed = secondsSince(start);
            last = std::move(now);
        }
    }
    return changed;
}

struct Step {
    std::string name;
    double seconds = 0;
};

// One round in this (child) process; figures as "name seconds" lines to `out`.
int round(const fs::path& settings, const fs::path& program, bool keepCaret, int out) {
    const auto start = Clock::now();
    qputenv("QT_QPA_PLATFORM", "offscreen");
    int argc = 1;
    char name[] = "qelvar";
    char* argv[] = {name, nullptr};
    QApplication application(argc, argv);
    // A blinking caret changes a window's look every half flash time: it
    // is not content that waits for something (--caret keeps it).
    if (!keepCaret) QApplication::setCursorFlashTime(0);
    qel::ui::installUiServices(std::make_shared<qel::host::QtUiServices>());
    // A box nobody answers would stop the round: each is noted and closed.
    std::vector<std::string> modals;
    QTimer modalWatch;
    QObject::connect(&modalWatch, &QTimer::timeout, [&modals] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            modals.push_back(modal->windowTitle().toStdString());
            modal->close();
        }
    });
    std::vector<Step> steps;
    qel::host::DesktopStartup startup(
        vqbApp(), QELVAR_BIN_DIR "/qelvar",
        {"-INITDIR=\"" + settings.string() + "\"", "-LOAD=\"" + program.string() + "\""});
    if (startup.InitInstance() != 1 || !startup.frame()) {
        std::fprintf(stderr, "start-up failed: %s\n", startup.steps().failureReason().c_str());
        return 1;
    }
    qel::host::CMainFrame* frame = startup.frame();
    // The frame's own windowHandle() is the handle of its window kind.
    QWidget* shown = frame;
    if (!waitFor([shown] { return shown->windowHandle() && shown->windowHandle()->isExposed(); }, 10)) return 2;
    settle();
    steps.push_back({"start to the connected frame with the program", secondsSince(start)});
    // The title names the program once it is loaded.
    if (!frame->windowTitle().contains(QString::fromStdString(program.string()))) {
        std::fprintf(stderr, "the program is not loaded: %s\n", qPrintable(frame->windowTitle()));
        return 3;
    }
    modalWatch.start(20);

    // The built-in windows by their commands. The memory, dump, RAM-monitor
    // and watch windows open with a box of their own first and are not
    // timed here.
    const std::vector<std::pair<std::uint32_t, const char*>> windows{
        {41262, "script window"},   {41211, "software break window"}, {41251, "source window"},
        {41252, "register window"}, {41261, "call stack window"}};
    for (const auto& [command, what] : windows) {
        QMdiSubWindow* before = frame->mdiArea()->activeSubWindow();
        const auto opened = Clock::now();
        frame->router().run(command);
        settle();
        const double seconds = secondsSince(opened);
        QMdiSubWindow* window = frame->mdiArea()->activeSubWindow();
        if (!window || window == before) {
            std::fprintf(stderr, "%s did not open\n", what);
            continue;
        }
        steps.push_back({std::string("open ") + what, seconds});
        steps.push_back({std::string(what) + ": content last changed after", seconds + lastChange(window, 1.0)});
    }

    // Each menu of the menu bar, popped up.
    for (QAction* action : frame->menuBar()->actions()) {
        QMenu* menu = action->menu();
        if (!menu) continue;
        const auto opened = Clock::now();
        menu->popup(frame->mapToGlobal(QPoint(0, 0)));
        settle();
        const double seconds = secondsSince(opened);
        if (menu->isVisible())
            steps.push_back({"menu " + action->text().remove(QLatin1Char('&')).toStdString(), seconds});
        menu->hide();
        settle();
    }

    // Dialogs of the Environment menu: shown, then closed by the watch.
    const std::vector<std::pair<std::uint32_t, const char*>> dialogs{
        {41150, "initial settings dialog"}, {41151, "start-up dialog"}, {41152, "customize dialog"}};
    for (const auto& [command, what] : dialogs) {
        double shown = -1;
        const auto opened = Clock::now();
        QTimer::singleShot(0, [&shown, opened] {
            waitFor([] { return QApplication::activeModalWidget() && QApplication::activeModalWidget()->isVisible(); },
                    5);
            settle();
            shown = secondsSince(opened);
            if (QWidget* modal = QApplication::activeModalWidget()) modal->close();
        });
        frame->router().run(command);
        settle();
        if (shown >= 0) steps.push_back({std::string("open ") + what, shown});
    }
    modalWatch.stop();

    std::string report;
    for (const Step& step : steps) report += step.name + "\t" + std::to_string(step.seconds) + "\n";
    for (const std::string& modal : modals) report += "closed unasked: " + modal + "\t0\n";
    if (write(out, report.data(), report.size()) < 0) return 4;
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

}  // namespace

int main(int argc, char** argv) {
    int rounds = 5;
    bool keepCaret = false;
    fs::path dir = fs::temp_directory_path() / "qelvar_desktop_bench";
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--rounds" && i + 1 < argc) rounds = std::max(1, std::atoi(argv[++i]));
        else if (arg == "--caret") keepCaret = true;
        else if (!arg.starts_with("--")) dir = arg;
        else {
            std::fprintf(stderr, "usage: desktop_startup_bench [--rounds N] [--caret] [work folder]\n");
            return 2;
        }
    }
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
    std::string settings = text.str();
    const std::string line = sim->firstLine();
    const std::string port = line.substr(line.find('(') + 1, line.find(')') - line.find('(') - 1);
    for (const auto& [from, to] : {std::pair<std::string, std::string>{"@BIN@", QELVAR_BIN_DIR}, {"@LANPORT@", port}})
        for (auto at = settings.find(from); at != std::string::npos; at = settings.find(from, at + to.size()))
            settings.replace(at, from.size(), to);

    std::vector<std::string> order;
    std::map<std::string, std::vector<double>> figures;
    for (int r = 0; r < rounds; ++r) {
        // Each round from the same settings: the last round's window places
        // and open windows are not carried over.
        const fs::path folder = dir / ("round" + std::to_string(r));
        fs::remove_all(folder);
        fs::create_directories(folder);
        std::ofstream(folder / "qelvar.ini") << settings;
        int channel[2];
        if (pipe(channel) != 0) return 1;
        const pid_t pid = fork();
        if (pid == 0) {
            close(channel[0]);
            _exit(round(folder, program, keepCaret, channel[1]));
        }
        close(channel[1]);
        std::string report;
        char buffer[4096];
        for (ssize_t n; (n = read(channel[0], buffer, sizeof buffer)) > 0;) report.append(buffer, std::size_t(n));
        close(channel[0]);
        int status = 0;
        waitpid(pid, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            std::fprintf(stderr, "round %d failed (status %d)\n", r, status);
            return 1;
        }
        std::istringstream lines(report);
        for (std::string l; std::getline(lines, l);) {
            const auto tab = l.find('\t');
            const std::string name = l.substr(0, tab);
            if (!figures.count(name)) order.push_back(name);
            figures[name].push_back(std::atof(l.c_str() + tab + 1));
        }
    }
    std::printf("desktop over the real libraries, offscreen, %d rounds, load average %s\n", rounds,
                loadAverage().c_str());
    for (const std::string& name : order) {
        const bool start = name.starts_with("start");
        const bool settles = name.find("content") != std::string::npos;
        std::printf("  %-52s median %.3f s%s\n", name.c_str(), median(figures[name]),
                    start ? " (goal under 0.5)" : settles || name.starts_with("closed") ? "" : " (goal under 0.2)");
    }
    return 0;
}
