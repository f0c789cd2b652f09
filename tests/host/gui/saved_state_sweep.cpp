#include "tests/host/gui/saved_state_sweep.h"

#include "platform/settings/private_profile.h"
#include "platform/settings/settings_read_record.h"
#include "platform/system/temporary_files.h"
#include "tests/host/gui/desktop_home.h"
#include "tests/host/gui/desktop_session_child.h"
#include "tests/host/gui/desktop_session_report.h"
#include "tests/host/gui/saved_state_table.h"
#include "tests/support/file_contents.h"
#include "tests/support/sim_process.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <fstream>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <system_error>
#include <thread>

namespace qel::host::test {
namespace {

namespace fs = std::filesystem;

// How one start went: empty when it came up, stayed and quit with status 0.
std::string startFailure(int status, const Report& report, std::chrono::seconds limit) {
    if (status == kSessionNotStarted) return "could not be started";
    if (status == kSessionHung) return "did not end within " + std::to_string(limit.count()) + " s";
    if (status > 128) return "ended by signal " + std::to_string(status - 128);
    if (status != 0) return "ended with status " + std::to_string(status) + (report.unopened.isEmpty() ? "" : ": " + report.unopened.join("; ").toStdString());
    if (!report.unopened.isEmpty()) return report.unopened.join("; ").toStdString();
    return {};
}

class Sweep {
public:
    Sweep(const SweepSettings& settings, std::ostream& log) : settings_(settings), log_(log) {}

    SweepOutcome run() {
        const auto began = std::chrono::steady_clock::now();
        SweepOutcome outcome;
        if (!root_) {
            outcome.notPrepared = "no temporary folder";
            return outcome;
        }
        std::error_code ignored;
        fs::create_directories(settings_.artifacts, ignored);
        saved_ = prepare(outcome.notPrepared);
        if (saved_) {
            std::vector<SavedSlot> savedSlots = sweptSlots(saved_->settingsFile());
            // The keys the programs read as they ran, whatever code read
            // them; the scan of the sources adds those read only on paths
            // the session did not take.
            std::vector<ReadSettingsKey> read =
                recordedKeys(qel::test::fileContents(recordFile()), saved_->settingsFile().filename().string());
            log_ << "the programs read " << read.size() << " keys of the settings file as they ran" << std::endl;
            outcome.recordedKeys = read.size();
            if (!settings_.sources.empty()) {
                const auto scanned = readKeysCheckedAgainst(settings_.sources, saved_->settingsFile(), outcome.notPrepared);
                if (!scanned) {
                    outcome.notPrepared = "the keys the program reads: " + outcome.notPrepared;
                    return outcome;
                }
                log_ << "the sources read " << scanned->size() << " keys" << std::endl;
                read.insert(read.end(), scanned->begin(), scanned->end());
            }
            {
                const std::vector<SavedSlot> unsaved = unsavedSlots(savedSlots, read);
                outcome.unsavedKeys = unsaved.size();
                log_ << "read but saved by no session:";
                for (const SavedSlot& slot : unsaved) log_ << " [" << slot.section << "] " << slot.key;
                log_ << std::endl;
                savedSlots.insert(savedSlots.end(), unsaved.begin(), unsaved.end());
            }
            for (const SavedSlot& slot : savedSlots) outcome.triedKeys.insert("[" + slot.section + "] " + slot.key);
            outcome.keys = outcome.triedKeys.size();
            std::vector<std::pair<std::string, std::shared_ptr<Batch::Origin>>> origins;
            for (SweepBatch& cases : settings_.wholeTable ? wholeTable(savedSlots) : reducedTable(savedSlots)) {
                std::erase_if(cases, [this](const SweepCase& c) { return describe(c).find(settings_.only) == std::string::npos; });
                if (cases.empty()) continue;
                origins.emplace_back(describe(cases), std::make_shared<Batch::Origin>());
                queue_.push_back({std::move(cases), origins.back().second});
            }
            log_ << outcome.keys << " keys (" << outcome.unsavedKeys << " read but saved by no session) in "
                 << queue_.size() << " starts, " << settings_.jobs << " at once" << std::endl;
            std::vector<std::thread> workers;
            for (unsigned i = 0; i < std::max(1u, settings_.jobs); ++i) workers.emplace_back([this] { work(); });
            for (std::thread& worker : workers) worker.join();
            reportTogetherFailures(origins);
            outcome.starts = done_;
            outcome.failures = failures_;
        }
        outcome.wall = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - began);
        return outcome;
    }

private:
    // The saved state of a session that opened every window, and proof that
    // it starts again unchanged.
    std::optional<DesktopHome> prepare(std::string& why) {
        auto home = DesktopHome::make(root_.path() / "saved", why);
        if (!home) return std::nullopt;
        {
            auto sim = qel::test::SimProcess::start("qelvarsim", {"--tcp", "0"}, why);
            if (!sim || !sim->tcpPort()) {
                why = "qelvarsim: " + (sim ? sim->firstLine() : why);
                return std::nullopt;
            }
            if (!home->writeNewcomerSettings(sim->firstLine())) {
                why = "cannot write " + home->settingsFile().string();
                return std::nullopt;
            }
            const SessionFiles files = home->sessionFiles(root_.path() / "opened.txt", settings_.artifacts / "saved-state-session.png");
            const int status = runSessionChild({SessionPlay::OpenAll, files, recording(home->environment()),
                                                root_.path(), root_.path() / "opened-output.txt", std::chrono::seconds(120)});
            const Report opened = readReport(files.report);
            if (const std::string failure = startFailure(status, opened, std::chrono::seconds(120)); !failure.empty()) {
                why = "the session that opens every window: " + failure;
                return std::nullopt;
            }
            log_ << "the saved state: " << opened.windows.size() << " windows" << std::endl;
        }
        if (const std::string failure =
                start(*home, "unchanged", settings_.artifacts / "saved-state-resumed.png", /*record=*/true);
            !failure.empty()) {
            why = "the saved state started unchanged: " + failure;
            return std::nullopt;
        }
        // The terminal session over the same settings, which reads them too.
        const fs::path script = root_.path() / "session.scr";
        std::ofstream(script) << "version\n";
        const std::string session = "cd '" + root_.path().string() + "' && env " + recordVariable() + " " +
                                    "XDG_CONFIG_HOME='" + (home->folder() / "config").string() + "' timeout 60 '" +
                                    QELVAR_BIN_DIR "/qelvar-session' --settings '" + home->settingsFile().string() +
                                    "' --script '" + script.string() + "' >'" + (root_.path() / "session-output.txt").string() + "' 2>&1";
        if (std::system(session.c_str()) != 0) {
            why = "the terminal session over the saved state failed; see " + (root_.path() / "session-output.txt").string();
            return std::nullopt;
        }
        return home;
    }

    // Where the programs of the session and the unchanged start record the
    // keys they read.
    fs::path recordFile() const { return root_.path() / "reads.txt"; }
    std::string recordVariable() const { return std::string(settings::kRecordSettingsReads) + "=" + recordFile().string(); }
    std::vector<std::string> recording(std::vector<std::string> environment) const {
        environment.push_back(recordVariable());
        return environment;
    }

    // A start from this home, with a simulator of its own.
    std::string start(DesktopHome& home, const std::string& name, const fs::path& screenshot, bool record = false) {
        std::string why;
        auto sim = qel::test::SimProcess::start("qelvarsim", {"--tcp", "0"}, why);
        if (!sim || !sim->tcpPort()) return "qelvarsim did not start: " + (sim ? sim->firstLine() : why);
        if (!home.relink(sim->firstLine())) return "cannot link the settings to the simulator";
        const SessionFiles files = home.sessionFiles(home.folder() / (name + "-report.txt"), screenshot);
        const int status = runSessionChild({SessionPlay::Restore, files,
                                            record ? recording(home.environment()) : home.environment(), home.folder(),
                                            home.folder() / (name + "-output.txt"), settings_.limit});
        return startFailure(status, readReport(files.report), settings_.limit);
    }

    // A batch of the table, or a part of one that failed.
    struct Batch {
        SweepBatch cases;
        // Shared by the parts of one batch of the table: what the batch as a
        // whole did, and whether a key of it failed alone.
        struct Origin {
            std::string failure;
            bool keyFound = false;
        };
        std::shared_ptr<Origin> origin;
    };

    void work() {
        for (std::optional<Batch> batch; (batch = take());) {
            const std::string batchName = "start-" + std::to_string(++started_);
            const std::string failure = tryBatch(batchName, batch->cases);
            const std::lock_guard lock(mutex_);
            --busy_;
            if (!failure.empty() && batch->cases.size() > 1) {
                // Which keys: each half again, until a failing key is alone.
                if (batch->origin->failure.empty()) batch->origin->failure = failure;
                const auto half = batch->cases.begin() + static_cast<std::ptrdiff_t>(batch->cases.size() / 2);
                queue_.push_back({SweepBatch(batch->cases.begin(), half), batch->origin});
                queue_.push_back({SweepBatch(half, batch->cases.end()), batch->origin});
            } else if (!failure.empty()) {
                batch->origin->keyFound = true;
                failures_.push_back(describe(batch->cases) + ": " + failure + " (" + batchName + " in " + settings_.artifacts.string() + ")");
                log_ << "FAILED " << failures_.back() << std::endl;
            }
            if (++done_ % 50 == 0) log_ << done_ << " starts" << std::endl;
            changed_.notify_all();
        }
    }

    // The next batch; nothing once the queue is empty and no start can add to it.
    std::optional<Batch> take() {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return !queue_.empty() || busy_ == 0; });
        if (queue_.empty()) return std::nullopt;
        Batch batch = std::move(queue_.front());
        queue_.pop_front();
        ++busy_;
        return batch;
    }

    // One start with the batch's keys changed: empty when it passed.
    std::string tryBatch(const std::string& name, const SweepBatch& cases) {
        std::string failure;
        if (auto home = saved_->copyTo(root_.path() / name, failure)) {
            const fs::path screenshot = home->folder() / "screen.png";
            settings::PrivateProfile profile(home->settingsFile());
            for (const SweepCase& sweepCase : cases)
                if (failure.empty() && !profile.putString(sweepCase.slot.section, sweepCase.slot.key, changedValue(sweepCase)))
                    failure = "cannot write " + describe(sweepCase);
            if (failure.empty()) failure = start(*home, name, screenshot);
            std::error_code ignored;
            // What a failed key left: its screenshot, if it got so far, what
            // it printed, and the settings to start from again.
            if (!failure.empty() && cases.size() == 1) {
                fs::copy_file(home->settingsFile(), settings_.artifacts / (name + ".ini"), fs::copy_options::overwrite_existing, ignored);
                fs::copy_file(screenshot, settings_.artifacts / (name + ".png"), fs::copy_options::overwrite_existing, ignored);
                fs::copy_file(home->folder() / (name + "-output.txt"), settings_.artifacts / (name + ".txt"),
                              fs::copy_options::overwrite_existing, ignored);
            }
            fs::remove_all(home->folder(), ignored);
        }
        return failure;
    }

    // Batches that failed while none of their keys failed alone.
    void reportTogetherFailures(const std::vector<std::pair<std::string, std::shared_ptr<Batch::Origin>>>& origins) {
        for (const auto& [what, origin] : origins)
            if (!origin->failure.empty() && !origin->keyFound) failures_.push_back(what + " together: " + origin->failure);
    }

    const SweepSettings& settings_;
    std::ostream& log_;
    system::TemporaryFolder root_{"qelvar-saved-state-"};
    std::optional<DesktopHome> saved_;
    std::deque<Batch> queue_;
    std::mutex mutex_;
    std::condition_variable changed_;
    unsigned busy_ = 0;
    std::size_t done_ = 0;
    std::atomic<std::size_t> started_{0};
    std::vector<std::string> failures_;
};

}  // namespace

SweepOutcome runSavedStateSweep(const SweepSettings& settings, std::ostream& log) { return Sweep(settings, log).run(); }

}  // namespace qel::host::test
