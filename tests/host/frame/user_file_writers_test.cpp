// Every writer of a file the user names, at a path that holds something other
// than a plain writable file: a pipe, a folder and a device are refused at
// once with the file named, a file the user may not write keeps what it
// holds (as does one a full disk cuts short, where the writer replaces the
// file whole), and a link is written through to its file.
#include "frame_target_fixture.h"

#include "core/api/err.h"
#include "core/api/load.h"
#include "host/datawin/rram/rram_log.h"
#include "host/frame/app/core_functions.h"
#include "host/frame/app/vqb_core_app.h"
#include "host/frame/customize/shortcut_key_page.h"
#include "host/frame/savefiles/save_file_jobs.h"
#include "host/srcwin/script_commands.h"
#include "host/srcwin/script_interpreter.h"
#include "host/srcwin/script_window_model.h"
#include "host/srcwin/source_edit_ctrl.h"
#include "platform/ui/recording_ui_services.h"
#include "session/srecord_file.h"
#include "tests/support/file_contents.h"
#include "tests/support/file_write_limits.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <fstream>
#include <mutex>
#include <optional>
#include <thread>

namespace qel::host::test {
namespace {

namespace fs = std::filesystem;

std::size_t entriesIn(const fs::path& folder) {
    return static_cast<std::size_t>(std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
}

// Lets a writer go that waits for a reader of the pipe: after a while it
// opens the pipe for reading and drains it, so the case fails instead of
// hanging the test.
class PipeWatchdog {
public:
    explicit PipeWatchdog(fs::path pipe) : pipe_(std::move(pipe)), thread_([this] { watch(); }) {}
    ~PipeWatchdog() {
        {
            const std::lock_guard lock(mutex_);
            done_ = true;
        }
        changed_.notify_all();
        thread_.join();
    }
    PipeWatchdog(const PipeWatchdog&) = delete;
    PipeWatchdog& operator=(const PipeWatchdog&) = delete;

    bool waitedOn() const {
        const std::lock_guard lock(mutex_);
        return waitedOn_;
    }

private:
    void watch() {
        std::unique_lock lock(mutex_);
        if (changed_.wait_for(lock, std::chrono::seconds(10), [this] { return done_; })) return;
        waitedOn_ = true;
        const int fd = ::open(pipe_.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        std::array<char, 4096> buffer{};
        while (!changed_.wait_for(lock, std::chrono::milliseconds(10), [this] { return done_; })) {
            if (fd >= 0) {
                while (::read(fd, buffer.data(), buffer.size()) > 0) {
                }
            }
        }
        if (fd >= 0) ::close(fd);
    }

    fs::path pipe_;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    bool done_ = false;
    bool waitedOn_ = false;
    std::thread thread_;
};

// A device that takes what is written, at the path. A node of its own where
// the system lets the test make one; otherwise a link to /dev/null, which
// only a user who may not replace /dev/null gets, so that a writer that
// wrongly replaces the device cannot take the system's away.
bool makeNullDevice(const fs::path& path) {
    if (::mknod(path.c_str(), S_IFCHR | 0666, ::makedev(1, 3)) == 0) return true;
    if (::access("/dev", W_OK) == 0) return false;
    fs::create_symlink("/dev/null", path);
    return true;
}

// What a writer made of the path: written, or what the user (or its caller)
// is told, and the system's error number where the writer gives one.
struct Outcome {
    bool written = false;
    std::string told;
    std::optional<int> error;
};

struct Writer {
    const char* what;
    const char* name;  // the file's name, with the extension the writer looks at
    bool appends;      // an existing file's text stays in front
    bool whole;        // replaced whole: a write that fails leaves the file as it was
    enum Tells { Nothing, TheFile, TheFileAndTheReason } tells;
    std::function<Outcome(const fs::path&)> write;
};

class UserFileWritersTest : public FrameTargetTest {
protected:
    void SetUp() override {
        FrameTargetTest::SetUp();
        if (IsSkipped()) return;
        // "nobody" reaches the cases' files when the test runs as root.
        fs::permissions(folder_.path(), qel::test::kOpenFolder);
        std::ofstream(folder_.path() / "qelvar.ini") << "[OTHER]\nDefaultSavePath=" << folder_.path().string() << "\n";
        vqbApp().SetProfileFile(folder_.path() / "qelvar.ini");
        // This program stands in for the target GUI library's message table.
        vqbApp().SetModules(self_, self_, nullptr, nullptr);
        ui_ = std::make_shared<ui::RecordingUiServices>();
        ui::installUiServices(ui_);
    }
    void TearDown() override {
        ui::installUiServices(nullptr);
        FrameTargetTest::TearDown();
    }
    // The text the current error shows for its "%s".
    static std::string coreError() { return ERR_GetErrstr(0) ? ERR_GetErrstr(0) : ""; }

    std::shared_ptr<ui::RecordingUiServices> ui_;
};

TEST_P(UserFileWritersTest, WhatIsNoWritableFileIsRefusedAtOnceByNameAndLinksAreFollowed) {
    ASSERT_TRUE(connect({}));
    writeLoopProgram();

    ScriptInterpreter interpreter(libraryScriptCommands());
    ScriptWindowModel script(interpreter);
    script.console().append("shown\n");
    ShortcutKeys keys;
    constexpr std::uint32_t kCtrl = 2;
    keys.table()[customize::hotKeyCode('B', kCtrl)] = CAccelData(40257, customize::kScriptCommandCategory, 'B', kCtrl, 0);
    customize::CShortcutKeyPage page(keys, {{customize::kScriptCommandCategory, "Script Command", {{40257, "Run"}}}});
    std::vector<int> pageCauses;
    std::string pagePath;
    page.setErrorReporter([&](int, const std::string& path, int cause) {
        pagePath = path;
        pageCauses.push_back(cause);
    });
    const auto exportPage = [&](const fs::path& path) {
        pageCauses.clear();
        pagePath.clear();
        const bool written = page.exportFile(path, page.rows());
        return Outcome{written, pagePath, pageCauses.empty() ? std::nullopt : std::optional<int>(pageCauses.back())};
    };
    SourceEditCtrl editor;
    editor.setPlainText("int main;");
    const std::uint8_t program[] = {0x01, 0x02, 0x03};

    const Writer writers[] = {
        {"View Save", "out.viw", true, true, Writer::TheFileAndTheReason,
         [&](const fs::path& path) { return Outcome{script.viewSave(path.string()) == 1, coreError(), {}}; }},
        {"Log On", "out.log", true, false, Writer::TheFile,
         [&](const fs::path& path) {
             const bool opened = script.logOn(path.string()) == 1;
             if (opened) {
                 script.console().append("logged\n");
                 script.console().logOff();
             }
             return Outcome{opened, coreError(), {}};
         }},
        {"Record On", "out.scr", true, false, Writer::TheFile,
         [&](const fs::path& path) {
             const bool opened = script.recordOn(path.string()) == 1;
             if (opened) script.recordOff();
             return Outcome{opened, coreError(), {}};
         }},
        {"shortcut-key file", "keys.sck", false, true, Writer::TheFile, exportPage},
        {"shortcut-key list", "keys.txt", false, true, Writer::TheFile, exportPage},
        {"disassembly listing", "listing.txt", false, false, Writer::TheFileAndTheReason,
         [&](const fs::path& path) {
             refusals_.clear();
             SaveFilePorts ports;
             ports.errors = recordingErrors();
             const SaveOutcome outcome =
                 SaveDisasmJob(coreFunctions(), std::move(ports)).confirm(path.string(), "1000", "1007", std::nullopt);
             return Outcome{outcome.close, refusals_.empty() ? std::string() : coreError(), {}};
         }},
        {"RAM monitor log", "samples.ram", false, false, Writer::TheFileAndTheReason,
         [&](const fs::path& path) {
             RramLog log;
             const bool opened = log.open(path) && log.write(1, 0x400, {1, 2});
             return Outcome{opened, log.why(), {}};
         }},
        {"upload", "memory.mot", false, false, Writer::TheFile,
         [&](const fs::path& path) {
             return Outcome{LOAD_UploadMot(0x1000, 0x100F, path.c_str()) == 1, coreError(), {}};
         }},
        {"S-record program", "program.mot", false, true, Writer::TheFileAndTheReason,
         [&](const fs::path& path) {
             const system::FileWriteResult result = session::writeSRecords(path.string(), {{0x1000, program}});
             return Outcome{static_cast<bool>(result), result.failure(), result.error};
         }},
        // The control gives the number alone; its view names the file.
        {"source file", "main.c", false, true, Writer::Nothing,
         [&](const fs::path& path) { return Outcome{editor.SaveFile(path.string()) == 1, {}, editor.LastError()}; }},
    };

    enum class At { Pipe, Folder, Device, ReadOnlyFile, FullDisk, LinkToAFile };
    struct Case {
        const char* what;
        At at;
        int error;           // 0: written
        const char* reason;
    };
    const Case cases[] = {
        {"a pipe", At::Pipe, EINVAL, "not a regular file"},
        {"a folder", At::Folder, EISDIR, "Is a directory"},
        {"a device", At::Device, EINVAL, "not a regular file"},
        {"a file the user may not write", At::ReadOnlyFile, EACCES, "Permission denied"},
        // The file-size limit stands for a disk that fills up as the file is written.
        {"a full disk", At::FullDisk, EFBIG, "File too large"},
        {"a link to a file", At::LinkToAFile, 0, nullptr},
    };
    const std::string before = "before\n";
    int folders = 0;
    for (const Writer& w : writers) {
        for (const Case& c : cases) {
            if (c.at == At::FullDisk && !w.whole) continue;
            SCOPED_TRACE(std::string(w.what) + " at " + c.what);
            const fs::path place = folder_.path() / std::to_string(folders++);
            fs::create_directory(place);
            fs::permissions(place, qel::test::kOpenFolder);
            const fs::path path = place / w.name;
            const fs::path kept = place / "kept";
            switch (c.at) {
            case At::Pipe: ASSERT_EQ(::mkfifo(path.c_str(), 0666), 0); break;
            case At::Folder: fs::create_directory(path); break;
            case At::Device:
                if (!makeNullDevice(path)) continue;
                break;
            case At::ReadOnlyFile:
                std::ofstream(path) << before;
                fs::permissions(path, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
                break;
            case At::FullDisk: std::ofstream(path) << before; break;
            case At::LinkToAFile:
                std::ofstream(kept) << before;
                fs::create_symlink("kept", path);
                break;
            }

            ERR_SetErrID(0);
            ERR_SetErrstr(0, "");
            Outcome outcome;
            bool waitedOn = false;
            {
                // Root would write the read-only file as any other.
                std::optional<qel::test::PermissionsApply> unprivileged;
                if (c.at == At::ReadOnlyFile) {
                    unprivileged.emplace();
                    ASSERT_TRUE(*unprivileged);
                }
                std::optional<qel::test::FileSizeLimit> fullDisk;
                if (c.at == At::FullDisk) fullDisk.emplace(1);
                std::optional<PipeWatchdog> watchdog;
                if (c.at == At::Pipe) watchdog.emplace(path);
                outcome = w.write(path);
                waitedOn = watchdog && watchdog->waitedOn();
            }
            EXPECT_FALSE(waitedOn) << "the writer waited for a reader of the pipe";

            if (c.error == 0) {
                EXPECT_TRUE(outcome.written) << outcome.told;
                EXPECT_TRUE(fs::is_symlink(path));
                ASSERT_TRUE(fs::is_regular_file(kept));
                const std::string now = qel::test::fileContents(kept);
                if (w.appends) {
                    EXPECT_TRUE(now.starts_with(before)) << now;
                } else {
                    EXPECT_NE(now, before);
                }
                EXPECT_EQ(entriesIn(place), 2u);
                continue;
            }
            EXPECT_FALSE(outcome.written);
            if (w.tells != Writer::Nothing) {
                EXPECT_NE(outcome.told.find(path.string()), std::string::npos) << outcome.told;
            }
            if (w.tells == Writer::TheFileAndTheReason) {
                EXPECT_NE(outcome.told.find(c.reason), std::string::npos) << outcome.told;
            }
            if (outcome.error) {
                EXPECT_EQ(*outcome.error, c.error) << std::strerror(*outcome.error);
            }
            // What was there is as it was, and nothing was left beside it.
            struct stat now {};
            ASSERT_EQ(::stat(path.c_str(), &now), 0);
            switch (c.at) {
            case At::Pipe: EXPECT_TRUE(S_ISFIFO(now.st_mode)); break;
            case At::Folder: EXPECT_TRUE(S_ISDIR(now.st_mode) && fs::is_empty(path)); break;
            case At::Device: EXPECT_TRUE(S_ISCHR(now.st_mode)); break;
            case At::ReadOnlyFile:
            case At::FullDisk: EXPECT_EQ(qel::test::fileContents(path), before); break;
            case At::LinkToAFile: break;
            }
            EXPECT_EQ(entriesIn(place), 1u);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Links, UserFileWritersTest, ::testing::Values(qel::test::Link::Tcp), qel::test::linkName);

}  // namespace
}  // namespace qel::host::test
