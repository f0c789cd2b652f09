// A newcomer's desktop from start to a second start, over the real
// libraries, the shipped definition file with its add-in windows, and the
// example program on qelvarsim: every window opened from its own menu item
// takes a click and lets the mouse go, the program quits with all of them
// open and ends with status 0, and the next start brings each back in its
// place, the dump window at its address, it and the memory window named as
// before. Each session runs in a child process of this program, so that a
// crash at its end is a status.
#include "tests/host/gui/desktop_home.h"
#include "tests/host/gui/desktop_session_child.h"
#include "tests/host/gui/desktop_session_report.h"

#include "platform/settings/private_profile.h"
#include "platform/system/temporary_files.h"
#include "tests/support/file_contents.h"
#include "tests/support/kept_lock.h"
#include "tests/support/reachable_folder.h"
#include "tests/support/sim_process.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QTest>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <iterator>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <system_error>
#include <thread>

namespace qel::host::test {

// The process's umask, and its children's, for a scope.
class UmaskScope {
public:
    explicit UmaskScope(mode_t mask) : old_(::umask(mask)) {}
    ~UmaskScope() { ::umask(old_); }
    UmaskScope(const UmaskScope&) = delete;
    UmaskScope& operator=(const UmaskScope&) = delete;

private:
    mode_t old_;
};

class DesktopSession : public QObject {
    Q_OBJECT

private slots:
    void everyWindowOpensTakesAClickAndComesBackAfterAQuit() {
        system::TemporaryFolder root("qelvar-desktop-");
        std::optional<DesktopHome> home;
        std::optional<qel::test::SimProcess> sim;
        if (const std::string why = newcomerOverSimulator(root.path(), home, sim); !home) QSKIP(why.c_str());
        else QVERIFY2(why.empty(), why.c_str());
        const auto runSession = [&home](SessionPlay play, const SessionFiles& files) {
            return runSessionChild({play, files, home->environment(), {}, {}, std::chrono::seconds(90)});
        };

        // The common umask: new files would be open to others' reading.
        const UmaskScope umask(022);
        SessionFiles files = home->sessionFiles({}, {});
        files.report = root.path() / "opened.txt";
        files.screenshot = QEL_TEST_ARTIFACTS "/desktop-every-window.png";
        QCOMPARE(runSession(SessionPlay::OpenAll, files), 0);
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
        const settings::PrivateProfile profile(home->settingsFile());
        const QStringList kept = QString::fromStdString(profile.getString("Resume", "WindowID", ""))
                                     .split(QLatin1Char(','), Qt::SkipEmptyParts);
        for (const auto& [id, window] : opened.windows)
            QVERIFY2(kept.contains(QString::number(id)), qPrintable(window.title + " is not kept: " + kept.join(",")));

        files.report = root.path() / "restored.txt";
        files.screenshot = QEL_TEST_ARTIFACTS "/desktop-restored.png";
        QCOMPARE(runSession(SessionPlay::Restore, files), 0);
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
        // The dump and memory windows name their address as before the quit,
        // also behind the others (the Window menu lists their titles).
        for (const int id : {41253, 41254}) {
            const QString before = opened.windows.at(id).title;
            QVERIFY2(before.contains(QLatin1Char('[')), qPrintable(before + " named no address"));
            QCOMPARE(restored.windows.at(id).title, before);
        }
        // What the two sessions wrote in the settings folder and its
        // folders (the settings, the tool bars, the command history, the
        // watch points, the panels) is the user's alone.
        const QStringList open = openToOthers(home->folder() / "config" / "qelvar");
        QVERIFY2(open.isEmpty(), qPrintable("open to others: " + open.join(", ")));
    }

    // Five windows that keep a size or a font, the first brought to the
    // front last; the windows' fonts are then changed in the settings to a
    // face of another width. Every start brings the windows back in the
    // order they were stacked, the front one active, and, with nothing
    // touched, leaves what the windows keep (their list, places, sizes,
    // columns and borders) as it found it, start after start.
    void windowsComeBackStackedAndSizedAsTheyWereLeft() {
        system::TemporaryFolder root("qelvar-stacked-");
        std::optional<DesktopHome> home;
        std::optional<qel::test::SimProcess> sim;
        if (const std::string why = newcomerOverSimulator(root.path(), home, sim); !home) QSKIP(why.c_str());
        else QVERIFY2(why.empty(), why.c_str());
        const auto runSession = [&home, &root](SessionPlay play, const std::string& name) {
            SessionFiles files = home->sessionFiles(root.path() / (name + ".txt"),
                                                    QEL_TEST_ARTIFACTS "/desktop-stacked-" + name + ".png");
            const int status =
                runSessionChild({play, files, home->environment(), {}, {}, std::chrono::seconds(90)});
            Report report = readReport(files.report);
            qInfo("%s: %s", name.c_str(), qPrintable(described(report)));
            return std::make_pair(status, report);
        };
        const settings::PrivateProfile profile(home->settingsFile());
        const auto resume = [&profile] {
            std::map<std::string, std::string> kept;
            for (const std::string& key : profile.keyNames("Resume")) kept[key] = profile.getString("Resume", key);
            return kept;
        };

        const auto [openStatus, opened] = runSession(SessionPlay::OpenFew, "opened");
        QCOMPARE(openStatus, 0);
        QVERIFY2(opened.unopened.isEmpty(), qPrintable(opened.unopened.join("\n")));
        QVERIFY2(opened.stack.size() >= int(std::size(kFewWindows)), qPrintable(described(opened)));
        // The Memory window, opened first, was brought to the front.
        QVERIFY2(opened.windows.count(opened.active) && opened.windows.at(opened.active).title.contains("Memory"),
                 qPrintable(described(opened)));
        QCOMPARE(opened.stack.back(), opened.active);

        // Every font the windows keep becomes one of another width.
        int fonts = 0;
        for (const auto& [key, value] : resume()) {
            if (!key.ends_with("Font") || key == "Font") continue;
            QVERIFY(settings::PrivateProfile(home->settingsFile())
                        .putString("Resume", key, "DejaVu Sans Mono,-19,400,0,0, 0,0,0,0,0,0,0,0,0,49"));
            ++fonts;
        }
        QVERIFY2(fonts >= 3, "the windows keep no fonts");
        const auto left = resume();
        QStringList table;
        for (int start = 1; start <= 3; ++start) {
            const std::string name = "start-" + std::to_string(start);
            const auto [status, restored] = runSession(SessionPlay::Restore, name);
            QCOMPARE(status, 0);
            QVERIFY2(restored.stack == opened.stack, qPrintable(QString::fromStdString(name) + " " + described(restored)));
            QCOMPARE(restored.active, opened.active);
            const auto now = resume();
            for (const auto& [key, value] : left) {
                const auto found = now.find(key);
                const std::string after = found == now.end() ? "(gone)" : found->second;
                if (after != value)
                    table << QString::fromStdString(name + " " + key + ": " + value + " -> " + after);
            }
        }
        QVERIFY2(table.isEmpty(), qPrintable(table.join('\n')));
    }

    // A newcomer presses every button of every window's tool bar: each one
    // is enabled as its menu item is, runs its command (the window changes,
    // or the dialog of its menu item opens) and shows the state that
    // command leaves. A button whose item the target's menu lacks (the RAM
    // monitor's Area and Clear here) works all the same: it changes the
    // window, asks, or has the target report what it did. Keys bound to a "&BasicWindows" item open the window;
    // a key bound to a command of each window category runs it in that
    // window.
    void everyToolButtonAndBoundKeyRunsItsCommand() {
        system::TemporaryFolder root("qelvar-controls-");
        std::optional<DesktopHome> home;
        std::optional<qel::test::SimProcess> sim;
        if (const std::string why = newcomerOverSimulator(root.path(), home, sim); !home) QSKIP(why.c_str());
        else QVERIFY2(why.empty(), why.c_str());
        SessionFiles files = home->sessionFiles(root.path() / "controls.txt", QEL_TEST_ARTIFACTS "/desktop-controls.png");
        QCOMPARE(runSessionChild({SessionPlay::PressControls, files, home->environment(), {}, {}, std::chrono::seconds(120)}),
                 0);
        std::ifstream in(files.report);
        QStringList table;
        QStringList wrong;
        int pressed = 0;
        std::set<QString> windows;
        QStringList keysRan;
        for (std::string line; std::getline(in, line);) {
            const QStringList fields = QString::fromStdString(line).split(QLatin1Char('\t'));
            const bool button = fields.front() == QStringLiteral("button") && fields.size() == 6;
            const bool key = fields.front() == QStringLiteral("key") && fields.size() == 7;
            if (!button && !key) continue;
            table << QString::fromStdString(line);
            const QString& verdict = fields.at(button ? 4 : 5);
            // Windows this target cannot open (the trace kinds) and a
            // category without a mode or a dialog to try are listed only.
            const QStringList fine = button ? QStringList{"ok", "greyed"} : QStringList{"ok", "no window", "nothing to try"};
            if (!fine.contains(verdict)) wrong << QString::fromStdString(line);
            if (key && verdict == QStringLiteral("ok")) keysRan << fields.at(1);
            if (button && verdict == QStringLiteral("ok")) ++pressed;
            if (button) windows.insert(fields.at(1));
        }
        qInfo("%s", qPrintable(table.join(QLatin1Char('\n'))));
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QLatin1Char('\n'))));
        // The script window's bar among the others; most buttons do
        // something in a newcomer's session.
        QVERIFY2(windows.contains(QStringLiteral("Script Window")), qPrintable(table.join(QLatin1Char('\n'))));
        QVERIFY2(windows.size() >= 8, qPrintable(table.join(QLatin1Char('\n'))));
        QVERIFY2(pressed >= 30, qPrintable(table.join(QLatin1Char('\n'))));
        QCOMPARE(keysRan.count(QStringLiteral("Main Menu")), 2);
        for (const char* category : {"Program Window", "Register Window", "Memory Window", "Dump Window",
                                     "RAM Monitor Window", "ASM Watch Window", "C Watch Window", "Local Window",
                                     "File Local Window", "Global Window", "Call Stack Window", "Script Window",
                                     "KN Window"})
            QVERIFY2(keysRan.contains(QLatin1String(category)), category);
    }

    // Two users' desktops from one build, each with settings of its own: the
    // GUI input panel each reopens is read from and written beside that
    // user's settings, and nothing of theirs is written beside the programs.
    void twoDesktopsKeepTheirPanelsApart() {
        system::TemporaryFolder root("qelvar-desktops-");
        std::string why;
        auto ann = DesktopHome::make(root.path() / "ann", why);
        if (!ann) QSKIP(why.c_str());
        auto bob = DesktopHome::make(root.path() / "bob", why);
        QVERIFY2(bob, why.c_str());
        auto sim = qel::test::SimProcess::start("qelvarsim", {"--tcp", "0"}, why);
        QVERIFY2(sim && sim->tcpPort(), sim ? sim->firstLine().c_str() : why.c_str());
        std::filesystem::create_directories(QEL_TEST_ARTIFACTS);
        const auto besidePrograms = usersFilesBesidePrograms();
        const std::string annPanel = "GIF01 10 60 10 40 3 3 Ann\nGIF01 70 120 10 40 3 3 Ann\n";
        std::ofstream(ann->settingsFolder() / "PrevGin.btn") << annPanel;

        for (DesktopHome* home : {&*ann, &*bob}) {
            QVERIFY(home->writeNewcomerSettings(sim->firstLine()));
            // The input panel was open at the last quit.
            QVERIFY(settings::PrivateProfile(home->settingsFile()).putString("Resume", "WindowID", "41900,"));
            const std::string name = home->folder().filename().string();
            SessionFiles files = home->sessionFiles(root.path() / (name + ".txt"),
                                                    QEL_TEST_ARTIFACTS "/desktop-panel-" + name + ".png");
            QCOMPARE(runSessionChild({SessionPlay::Restore, files, home->environment(), {}, {}, std::chrono::seconds(90)}),
                     0);
            const Report report = readReport(files.report);
            QVERIFY2(report.windows.count(41900), qPrintable(described(report)));
        }
        QCOMPARE(qel::test::fileContents(ann->settingsFolder() / "PrevGin.btn"), annPanel);
        QVERIFY2(std::filesystem::exists(bob->settingsFolder() / "PrevGin.btn"), "Bob's panel was not kept");
        QVERIFY(qel::test::fileContents(bob->settingsFolder() / "PrevGin.btn").find("Ann") == std::string::npos);
        QVERIFY2(usersFilesBesidePrograms() == besidePrograms, "a user's file beside the programs was written");
    }

    // A neighbour who may only read the settings file keeps a lock on it,
    // exclusive, then shared: the desktop comes up and closes each time in
    // a moment, ends with status 0, says so once and keeps every key.
    void anotherUsersLockCostsAMomentAndOneMessage() {
        if (const std::string why = qel::test::KeptLock::unavailable(); !why.empty()) QSKIP(why.c_str());
        system::TemporaryFolder root = qel::test::reachableTemporaryFolder("qelvar-kept-lock-");
        std::optional<DesktopHome> home;
        std::optional<qel::test::SimProcess> sim;
        if (const std::string why = newcomerOverSimulator(root.path(), home, sim); !home) QSKIP(why.c_str());
        else QVERIFY2(why.empty(), why.c_str());
        // The neighbour reaches the file and may read it, no more; let in
        // again before each hold, as the desktop closes its settings folder
        // to others at every start.
        const auto letTheNeighbourRead = [&home, &root] {
            for (auto folder = home->settingsFolder(); folder != root.path().parent_path();
                 folder = folder.parent_path())
                std::filesystem::permissions(folder, std::filesystem::perms(0755));
            std::filesystem::permissions(home->settingsFile(), std::filesystem::perms(0644));
        };
        const auto everyKey = [&home] {
            const settings::PrivateProfile profile(home->settingsFile());
            std::set<std::string> keys;
            for (const std::string& section : profile.sectionNames())
                for (const std::string& key : profile.keyNames(section)) keys.insert(section + "]" + key);
            return keys;
        };
        const auto before = everyKey();
        QVERIFY(before.size() > 10);
        for (const auto kind : {qel::test::KeptLock::Kind::Exclusive, qel::test::KeptLock::Kind::Shared}) {
            const std::string name = kind == qel::test::KeptLock::Kind::Exclusive ? "exclusive" : "shared";
            std::string why;
            letTheNeighbourRead();
            auto held = qel::test::KeptLock::hold(home->settingsFile(), kind, why);
            QVERIFY2(held, why.c_str());
            SessionFiles files = home->sessionFiles(root.path() / (name + ".txt"),
                                                    QEL_TEST_ARTIFACTS "/desktop-kept-lock-" + name + ".png");
            const int status = runSessionChild({SessionPlay::Restore, files, home->environment(), {}, {}, std::chrono::seconds(90)});
            const Report report = readReport(files.report);
            qInfo("%s: %s", name.c_str(), qPrintable(described(report)));
            QCOMPARE(status, 0);
            // A start-up or exit that waits for the lock at each read or
            // write takes minutes; one that does not, a few seconds.
            QVERIFY2(report.startupTook >= 0 && report.startupTook < 20000, qPrintable(described(report)));
            QVERIFY2(report.exitTook >= 0 && report.exitTook < 20000, qPrintable(described(report)));
            QCOMPARE(report.messages.filter(QStringLiteral("Another program keeps")).size(), 1);
            QVERIFY2(report.messages.filter(QStringLiteral("could not be saved")).isEmpty(), qPrintable(described(report)));
            const auto after = everyKey();
            QStringList lost;
            for (const std::string& key : before)
                if (!after.count(key)) lost << QString::fromStdString(key);
            QVERIFY2(lost.isEmpty(), qPrintable("keys lost: " + lost.join(", ")));
        }
    }

    // A writer of this program stopped while it holds the settings file's
    // locks (its lock file and the file's own, as a save takes them): the
    // desktop comes up after one wait for it, not a wait at every read and
    // save, ends with status 0, and no message blames another program.
    void aStoppedWriterOfTheSettingsCostsAStartOneWait() {
        system::TemporaryFolder root("qelvar-stopped-writer-");
        std::optional<DesktopHome> home;
        std::optional<qel::test::SimProcess> sim;
        if (const std::string why = newcomerOverSimulator(root.path(), home, sim); !home) QSKIP(why.c_str());
        else QVERIFY2(why.empty(), why.c_str());
        const std::string file = home->settingsFile().string();
        const std::string lockFile = file + ".lock";
        // Locked and stopped with calls that are safe in a child of a
        // process with threads.
        const pid_t writer = ::fork();
        QVERIFY(writer >= 0);
        if (writer == 0) {
            const int lock = ::open(lockFile.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
            const int settings = ::open(file.c_str(), O_RDWR | O_CLOEXEC);
            if (lock < 0 || settings < 0 || ::flock(lock, LOCK_EX | LOCK_NB) != 0 ||
                ::flock(settings, LOCK_EX | LOCK_NB) != 0)
                ::_exit(3);
            ::raise(SIGSTOP);
            ::_exit(0);
        }
        struct Ended {
            pid_t pid;
            ~Ended() {
                ::kill(pid, SIGKILL);
                ::waitpid(pid, nullptr, 0);
            }
        } const ended{writer};
        bool stopped = false;
        for (const auto bound = std::chrono::steady_clock::now() + std::chrono::seconds(30);
             !stopped && std::chrono::steady_clock::now() < bound;) {
            int status = 0;
            const pid_t seen = ::waitpid(writer, &status, WUNTRACED | WNOHANG);
            QVERIFY2(seen != writer || WIFSTOPPED(status), "the writer ended before it stopped");
            stopped = seen == writer;
            if (!stopped) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        QVERIFY2(stopped, "the writer was not seen stopped within 30 s");

        SessionFiles files = home->sessionFiles(root.path() / "stopped-writer.txt",
                                                QEL_TEST_ARTIFACTS "/desktop-stopped-writer.png");
        const int status = runSessionChild({SessionPlay::Restore, files, home->environment(), {}, {}, std::chrono::seconds(120)});
        const Report report = readReport(files.report);
        qInfo("%s", qPrintable(described(report)));
        QCOMPARE(status, 0);
        // One wait is 5 s; a wait at every read and save holds the start
        // two minutes. Twenty seconds more leave a busy machine room.
        QVERIFY2(report.startupTook >= 0 && report.startupTook < 25000, qPrintable(described(report)));
        QVERIFY2(report.exitTook >= 0 && report.exitTook < 25000, qPrintable(described(report)));
        QVERIFY2(report.messages.filter(QStringLiteral("nother program")).isEmpty(), qPrintable(described(report)));
        // A save it held up names it, as it is.
        for (const QString& message : report.messages.filter(QStringLiteral("could not be saved")))
            QVERIFY2(message.contains(QStringLiteral("process %1").arg(writer)), qPrintable(message));
    }

    // A file dialog, opened from File > Load Module... and closed with
    // Escape, keeps its history with the program's settings: nothing of
    // Qt's own name is written among the user's other programs' settings.
    // The settings folder, made as docs/desktop.md's recipe for a start on its
    // own makes it (`mkdir -p`, `printf >>`: 0755, the file 0644), its
    // folders and the files in them are the user's alone after the start,
    // the dialog's history too, which Qt makes while the desktop runs.
    void theFileDialogKeepsItsHistoryWithTheProgramsSettings() {
        system::TemporaryFolder root("qelvar-file-dialog-");
        std::optional<DesktopHome> home;
        std::optional<qel::test::SimProcess> sim;
        if (const std::string why = newcomerOverSimulator(root.path(), home, sim); !home) QSKIP(why.c_str());
        else QVERIFY2(why.empty(), why.c_str());
        const auto settings = home->folder() / "config" / "qelvar";
        const std::string recipe = "[INIT]\nUSE_EM9300=1\n";
        std::ofstream(settings / "qelvar.ini", std::ios::app) << recipe;
        // The dialog's history is new, made while the desktop runs, under
        // the common umask.
        std::filesystem::remove(settings / "QtProject.conf");
        const UmaskScope umask(022);
        for (const auto& [path, mode] : {std::pair{settings, 0755}, {settings / "qelvar.ini", 0644},
                                         {settings / "desktop-run", 0755}, {home->settingsFile(), 0644}})
            QCOMPARE(::chmod(path.c_str(), mode), 0);
        SessionFiles files = home->sessionFiles(root.path() / "dialog.txt", QEL_TEST_ARTIFACTS "/desktop-file-dialog.png");
        QCOMPARE(runSessionChild({SessionPlay::LoadModuleDialog, files, home->environment(), {}, {}, std::chrono::seconds(90)}),
                 0);
        const Report report = readReport(files.report);
        qInfo("%s", qPrintable(described(report)));
        QVERIFY2(report.unopened.isEmpty(), qPrintable(described(report)));
        QVERIFY2(!report.asked.isEmpty(), "no dialog opened");
        const auto config = home->folder() / "config";
        QVERIFY2(!std::filesystem::exists(config / "QtProject.conf"), "QtProject.conf was written in XDG_CONFIG_HOME");
        const std::string history = qel::test::fileContents(settings / "QtProject.conf");
        QVERIFY2(history.find("[FileDialog]") != std::string::npos, ("the dialog kept no history: " + history).c_str());
        QCOMPARE(modeOf(settings), 0700u);
        QCOMPARE(modeOf(settings / "qelvar.ini"), 0600u);
        QCOMPARE(modeOf(settings / "QtProject.conf"), 0600u);
        QCOMPARE(qel::test::fileContents(settings / "qelvar.ini"), recipe);
        const QStringList open = openToOthers(settings);
        QVERIFY2(open.isEmpty(), qPrintable("open to others: " + open.join(", ")));
    }

private:
    // What below the settings folder others may reach: each folder not
    // 0700 and each file with a bit for the group or others, with its
    // mode; links are not followed.
    static QStringList openToOthers(const std::filesystem::path& folder) {
        QStringList open;
        const auto note = [&open](const std::filesystem::path& path, unsigned mode) {
            open << QStringLiteral("%1 %2").arg(QString::fromStdString(path.string())).arg(mode, 4, 8, QLatin1Char('0'));
        };
        struct stat info {};
        if (::lstat(folder.c_str(), &info) != 0 || (info.st_mode & 07777) != 0700) note(folder, info.st_mode & 07777);
        std::error_code error;
        for (std::filesystem::recursive_directory_iterator entry(folder, error), end; !error && entry != end;
             entry.increment(error)) {
            if (::lstat(entry->path().c_str(), &info) != 0) continue;
            const unsigned mode = info.st_mode & 07777;
            if ((S_ISDIR(info.st_mode) && mode != 0700) || (S_ISREG(info.st_mode) && (mode & 077) != 0))
                note(entry->path(), mode);
        }
        return open;
    }

    static unsigned modeOf(const std::filesystem::path& path) {
        struct stat info {};
        return ::stat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 01000000u;
    }

    // A newcomer's settings in `root` for a fresh simulator: empty when both
    // are there; else why not, with no home when this machine cannot make
    // one (the case is skipped) and a home when the rest failed.
    static std::string newcomerOverSimulator(const std::filesystem::path& root, std::optional<DesktopHome>& home,
                                             std::optional<qel::test::SimProcess>& sim) {
        std::string why;
        home = DesktopHome::make(root, why);
        if (!home) return why;
        sim = qel::test::SimProcess::start("qelvarsim", {"--tcp", "0"}, why);
        if (!sim || !sim->tcpPort()) return sim ? sim->firstLine() : why;
        if (!home->writeNewcomerSettings(sim->firstLine())) return "the newcomer's settings could not be written";
        std::filesystem::create_directories(QEL_TEST_ARTIFACTS);
        return {};
    }

    // The files kept for a user as they lie beside the programs, if at all:
    // each one's time of last writing.
    static std::map<std::string, std::filesystem::file_time_type> usersFilesBesidePrograms() {
        std::map<std::string, std::filesystem::file_time_type> files;
        for (const char* name : {"PrevGin.btn", "PrevGout.gof", "ScrHist.lst", "userkey.sck"}) {
            std::error_code error;
            const auto written = std::filesystem::last_write_time(std::filesystem::path(QELVAR_BIN_DIR) / name, error);
            if (!error) files[name] = written;
        }
        return files;
    }
};

int runDesktopSessionTests(int argc, char** argv) {
    DesktopSession tests;
    return QTest::qExec(&tests, argc, argv);
}

}  // namespace qel::host::test

#include "desktop_session_test.moc"
