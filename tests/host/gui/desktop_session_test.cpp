// A newcomer's desktop from start to a second start, over the real
// libraries, the shipped definition file with its add-in windows, and the
// example program on qelvarsim: every window opened from its own menu item
// takes a click and lets the mouse go, the program quits with all of them
// open and ends with status 0, and the next start brings each back in its
// place, the dump window at its address. Each session runs in a child
// process of this program, so that a crash at its end is a status.
#include "tests/host/gui/desktop_session.h"

#include "platform/settings/private_profile.h"
#include "platform/system/temporary_files.h"
#include "tests/support/desktop_start_files.h"
#include "tests/support/sim_process.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QtTest>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <thread>

extern char** environ;

namespace qel::host::test {
namespace {

struct Report {
    struct Window {
        QRect place;
        QString address;
        QString title;
    };
    std::map<int, Window> windows;
    QStringList grabbed, unopened, disabled, asked, messages;
};

Report readReport(const std::filesystem::path& path) {
    Report report;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) {
        const QStringList f = QString::fromStdString(line).split(QLatin1Char('\t'));
        if (f[0] == "window" && f.size() >= 8) {
            report.windows[f[1].toInt()] = {QRect(f[2].toInt(), f[3].toInt(), f[4].toInt(), f[5].toInt()), f[6], f[7]};
        } else if (f[0] == "grabbed") {
            report.grabbed << f.mid(1).join(' ');
        } else if (f[0] == "unopened") {
            report.unopened << f.mid(1).join(": ");
        } else if (f[0] == "disabled") {
            report.disabled << f.mid(1).join(' ');
        } else if (f[0] == "asked") {
            report.asked << f.mid(1).join(' ');
        } else if (f[0] == "message") {
            report.messages << f.mid(1).join(' ');
        }
    }
    return report;
}

// This program again, as a child running one session; its exit status, or
// 128 + the signal that ended it, or -1 when it did not end in time.
int runSession(const char* play, const SessionFiles& files) {
    const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    std::vector<std::string> words{self,
                                   "--desktop-session",
                                   play,
                                   files.settings.string(),
                                   files.program.string(),
                                   files.report.string(),
                                   files.screenshot.string()};
    std::vector<char*> argv;
    for (auto& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    pid_t child = 0;
    if (::posix_spawn(&child, self.c_str(), nullptr, nullptr, argv.data(), environ) != 0) return -1;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(90);
    int status = 0;
    while (::waitpid(child, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            ::kill(child, SIGKILL);
            ::waitpid(child, &status, 0);
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

QString described(const Report& report) {
    QStringList lines;
    for (const auto& [id, window] : report.windows)
        lines << QStringLiteral("%1 %2 (%3,%4 %5x%6) %7")
                     .arg(id)
                     .arg(window.title)
                     .arg(window.place.x())
                     .arg(window.place.y())
                     .arg(window.place.width())
                     .arg(window.place.height())
                     .arg(window.address);
    for (const QString& text : report.unopened) lines << "unopened: " + text;
    for (const QString& text : report.disabled) lines << "disabled: " + text;
    for (const QString& text : report.asked) lines << "asked: " + text;
    for (const QString& text : report.messages) lines << "message: " + text;
    return lines.join('\n');
}

}  // namespace

class DesktopSession : public QObject {
    Q_OBJECT

private slots:
    void everyWindowOpensTakesAClickAndComesBackAfterAQuit() {
        system::TemporaryFolder root("qelvar-desktop-");
        qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString((root.path() / "config").string()));
        const auto runtime = root.path() / "runtime";
        std::filesystem::create_directories(runtime);
        std::filesystem::permissions(runtime, std::filesystem::perms::owner_all);
        qputenv("XDG_RUNTIME_DIR", QByteArray::fromStdString(runtime.string()));

        SessionFiles files;
        files.settings = root.path() / "config" / "qelvar" / "desktop-run";
        std::filesystem::create_directories(files.settings);
        files.program = files.settings / "first_program.elf";
        const std::string build = "'" QELVAR_SOURCE_DIR "/examples/build_first_program.sh' '" +
                                  files.program.string() + "' >/dev/null 2>&1";
        if (std::system(build.c_str()) != 0) QSKIP("gcc -m32 is not usable here");

        std::string why;
        auto sim = qel::test::SimProcess::start("qelvarsim", {"--tcp", "0"}, why);
        QVERIFY2(sim && sim->tcpPort(), sim ? sim->firstLine().c_str() : why.c_str());
        const std::string settings = qel::test::desktopRunSettings(QELVAR_BIN_DIR, sim->firstLine());
        QVERIFY(!settings.empty());
        std::ofstream(files.settings / "qelvar.ini") << settings;
        std::filesystem::create_directories(QEL_TEST_ARTIFACTS);

        files.report = root.path() / "opened.txt";
        files.screenshot = QEL_TEST_ARTIFACTS "/desktop-every-window.png";
        QCOMPARE(runSession("open", files), 0);
        const Report opened = readReport(files.report);
        qInfo("%s", qPrintable(described(opened)));
        QVERIFY2(opened.grabbed.isEmpty(), qPrintable("held the mouse: " + opened.grabbed.join(", ")));
        QVERIFY2(opened.unopened.isEmpty(), qPrintable(opened.unopened.join("\n")));
        // The thirteen basic windows, the GUI panels, the kernel and the
        // task-pause windows; the trace windows are greyed over a target
        // without trace.
        QVERIFY2(opened.windows.size() >= 17, qPrintable(described(opened)));
        for (const int id : {41900, 41901, 41902, 41903}) QVERIFY2(opened.windows.count(id), qPrintable(described(opened)));
        QCOMPARE(opened.windows.at(41254).address, QString::number(kDumpAddress, 16).toUpper());

        // The quit kept every window for the next start.
        const settings::PrivateProfile profile(files.settings / "qelvar.ini");
        const QStringList kept = QString::fromStdString(profile.getString("Resume", "WindowID", ""))
                                     .split(QLatin1Char(','), Qt::SkipEmptyParts);
        for (const auto& [id, window] : opened.windows)
            QVERIFY2(kept.contains(QString::number(id)), qPrintable(window.title + " is not kept: " + kept.join(",")));

        files.report = root.path() / "restored.txt";
        files.screenshot = QEL_TEST_ARTIFACTS "/desktop-restored.png";
        QCOMPARE(runSession("restore", files), 0);
        const Report restored = readReport(files.report);
        qInfo("%s", qPrintable(described(restored)));
        // Nothing asks again what the windows kept: no address dialog.
        QVERIFY2(restored.asked.isEmpty(), qPrintable(restored.asked.join(", ")));
        for (const auto& [id, window] : opened.windows) {
            const auto back = restored.windows.find(id);
            QVERIFY2(back != restored.windows.end(), qPrintable(window.title + " did not come back"));
            QVERIFY2(back->second.place == window.place,
                     qPrintable(QStringLiteral("%1 came back at %2,%3 %4x%5 instead of %6,%7 %8x%9")
                                    .arg(window.title)
                                    .arg(back->second.place.x())
                                    .arg(back->second.place.y())
                                    .arg(back->second.place.width())
                                    .arg(back->second.place.height())
                                    .arg(window.place.x())
                                    .arg(window.place.y())
                                    .arg(window.place.width())
                                    .arg(window.place.height())));
            QCOMPARE(back->second.address, window.address);
        }
    }
};

int runDesktopSessionTests(int argc, char** argv) {
    DesktopSession tests;
    return QTest::qExec(&tests, argc, argv);
}

}  // namespace qel::host::test

#include "desktop_session_test.moc"
