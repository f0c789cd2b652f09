#include "tests/host/gui/saved_state_sweep.h"

#include "platform/settings/ini_document.h"
#include "platform/settings/private_profile.h"
#include "platform/settings/settings_read_record.h"
#include "platform/system/atomic_file_write.h"
#include "platform/system/temporary_files.h"
#include "tests/host/gui/desktop_home.h"
#include "tests/host/gui/desktop_session_child.h"
#include "tests/host/gui/desktop_session_report.h"
#include "tests/host/gui/opened_window_reads.h"
#include "tests/host/gui/planted_settings_reads.h"
#include "tests/host/gui/read_settings_keys.h"
#include "tests/host/gui/sanitizer_report.h"
#include "tests/host/gui/stay_past_timers.h"
#include "tests/host/gui/saved_state_table.h"
#include "tests/support/file_contents.h"
#include "tests/support/sim_process.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <system_error>
#include <thread>

namespace qel::host::test {
namespace {

namespace fs = std::filesystem;

// How one desktop start went: empty when it came up, stayed and quit with
// status 0, or, when `refusalPasses`, when its start-up refused with a reason.
std::string startFailure(int status, const Report& report, std::chrono::seconds limit, bool refusalPasses = false) {
    if (status == kSessionNotStarted) return "could not be started";
    if (status == kSessionHung) return "did not end within " + std::to_string(limit.count()) + " s";
    if (status > 128) return "ended by signal " + std::to_string(status - 128);
    if (refusalPasses && status == 3 && report.unopened.size() == 1 && report.unopened.front().startsWith("start-up: ") &&
        report.unopened.front().size() > 10)
        return {};
    if (status != 0) return "ended with status " + std::to_string(status) + (report.unopened.isEmpty() ? "" : ": " + report.unopened.join("; ").toStdString());
    if (!report.unopened.isEmpty()) return report.unopened.join("; ").toStdString();
    return {};
}

// How one run of the terminal session went: empty when it ended by itself,
// having run its commands (0), refused the settings or the link with a
// reason (1), or seen a command fail (3).
std::string sessionFailure(int status, std::chrono::seconds limit) {
    if (status == 0 || status == 1 || status == 3) return {};
    if (status == kSessionNotStarted) return "could not be started";
    if (status == kSessionHung) return "did not end within " + std::to_string(limit.count()) + " s";
    if (status > 128) return "ended by signal " + std::to_string(status - 128);
    return "ended with status " + std::to_string(status);
}

// A sanitizer's report in what a program printed fails it, whatever its
// status: AddressSanitizer ends a program it caught on a signal with status
// 1, and a report of undefined behaviour may leave it running to status 0.
std::string reportedFailure(const fs::path& output) {
    if (const auto report = sanitizerReport(qel::test::fileContents(output))) return "ended by a sanitizer report: " + *report;
    return {};
}

using FoldedKey = std::pair<std::string, std::string>;

// "[Section] Key"
std::string keyName(const SavedSlot& slot) { return "[" + slot.section + "] " + slot.key; }

FoldedKey foldedKey(const SavedSlot& slot) { return {foldedName(slot.section), foldedName(slot.key)}; }

// Of the cases, the one whose key a record holds last: a program that ends
// badly most often does so on the last key it read. Nothing when the
// record holds none of them.
std::optional<SweepCase> lastRead(const fs::path& record, const std::string& settingsName, const SweepBatch& cases) {
    std::optional<SweepCase> last;
    for (const settings::RecordedRead& read : settings::parseRecordedReads(qel::test::fileContents(record))) {
        if (fs::path(read.file).filename() != settingsName) continue;
        const FoldedKey key{foldedName(read.section), foldedName(read.key)};
        for (const SweepCase& sweepCase : cases)
            if (foldedKey(sweepCase.slot) == key) last = sweepCase;
    }
    return last;
}

// The keys of the settings files named `settingsName` a record holds. Not
// named keysRead: the test program is compiled in batches, and a file-local
// name would hide that of stay_past_timers.h from the files after this one.
std::set<FoldedKey> keysOfSettingsRead(const fs::path& record, const std::string& settingsName) {
    std::set<FoldedKey> keys;
    for (const ReadSettingsKey& key : recordedKeys(qel::test::fileContents(record), settingsName))
        keys.insert({foldedName(key.section), foldedName(key.key)});
    return keys;
}

// The cases' values put into the settings file in one rewrite. Written
// key by key, a start of three hundred keys read, rewrote and flushed the
// file three hundred times. Empty when written.
std::string writeCases(const fs::path& file, const SweepBatch& cases) {
    std::optional<settings::IniDocument> document = settings::PrivateProfile(file).snapshot();
    if (!document) return "cannot read " + file.string();
    for (const SweepCase& sweepCase : cases)
        if (!document->setValue(sweepCase.slot.section, sweepCase.slot.key, changedValue(sweepCase)))
            return "cannot write " + describe(sweepCase);
    if (const system::FileWriteResult written = system::writeFileContents(file, document->serialise()); !written)
        return "cannot write " + written.failure();
    return {};
}

class Sweep {
public:
    Sweep(const SweepSettings& settings, std::ostream& log) : settings_(settings), log_(log) {}

    SweepOutcome run() {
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
            const std::string settingsName = saved_->settingsFile().filename().string();
            std::vector<ReadSettingsKey> read = recordedKeys(qel::test::fileContents(openedRecord()) +
                                                                 qel::test::fileContents(unchangedRecord()) +
                                                                 qel::test::fileContents(openingRecord()) +
                                                                 qel::test::fileContents(sessionRecord()),
                                                             settingsName);
            unchangedRead_ = keysOfSettingsRead(unchangedRecord(), settingsName);
            lateRead_ = lateKeys(lateReads());
            sessionRead_ = keysOfSettingsRead(sessionRecord(), settingsName);
            unchangedRead_.insert(sessionRead_.begin(), sessionRead_.end());
            for (const FoldedKey& key : keysOfSettingsRead(openingRecord(), settingsName))
                if (!unchangedRead_.count(key)) openingRead_.insert(key);
            openedBy_ = windowOfKeys(openedReads());
            // Without the windows that read them, every start that changed
            // such a key would open every window anew.
            if (!openingRead_.empty() && openedBy_.empty()) {
                outcome.notPrepared = "the start that opened every window anew read " + std::to_string(openingRead_.size()) +
                                      " keys only then, but named no window whose opening read one";
                return outcome;
            }
            log_ << "the programs read " << read.size() << " keys of the settings file as they ran, "
                 << unchangedRead_.size() << " of them in the unchanged start, " << lateRead_.size()
                 << " only as it stayed past the start-up's timers; " << openingRead_.size()
                 << " only as windows opened" << std::endl;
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
            log_ << "read only as windows opened anew:";
            for (const SavedSlot& slot : savedSlots) {
                if (!openingRead_.count(foldedKey(slot))) continue;
                const auto window = openedBy_.find(foldedKey(slot));
                log_ << " " << keyName(slot) << " (" << (window == openedBy_.end() ? "after every window" : window->second) << ")";
            }
            log_ << std::endl;
            std::vector<std::pair<std::string, std::shared_ptr<Batch::Origin>>> origins;
            for (SweepBatch& cases : settings_.wholeTable ? wholeTable(savedSlots) : reducedTable(savedSlots)) {
                std::erase_if(cases, [this](const SweepCase& c) { return describe(c).find(settings_.only) == std::string::npos; });
                if (cases.empty()) continue;
                for (const SweepCase& sweepCase : cases) outcome.triedKeys.insert(keyName(sweepCase.slot));
                origins.emplace_back(describe(cases), std::make_shared<Batch::Origin>());
                origins.back().second->cases = cases;
                queue_.push_back({std::move(cases), origins.back().second, false, {}});
            }
            outcome.keys = outcome.triedKeys.size();
            log_ << outcome.keys << " keys (" << outcome.unsavedKeys << " read but saved by no session) in "
                 << queue_.size() << " starts, " << settings_.jobs << " at once" << std::endl;
            std::vector<std::thread> workers;
            for (unsigned i = 0; i < std::max(1u, settings_.jobs); ++i) workers.emplace_back([this] { work(); });
            for (std::thread& worker : workers) worker.join();
            reportTogetherFailures(origins);
            reportUnreadKeys(outcome.triedKeys);
            outcome.starts = done_;
            outcome.failures = failures_;
            outcome.readKeys = readKeys_;
            outcome.retriedKeys = retried_.size();
            log_ << "read in a start that changed them: " << readKeys_.size() << " of the " << outcome.keys
                 << " keys tried; " << retried_.size() << " tried again after a start that did not read them" << std::endl;
        }
        outcome.wall = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - began_);
        return outcome;
    }

private:
    // The saved state of a session that opened every window (or of the
    // newcomer's settings), and proof that the programs start again from it
    // unchanged.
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
            if (settings_.openEveryWindow) {
                const SessionFiles files = home->sessionFiles(root_.path() / "opened.txt", settings_.artifacts / "saved-state-session.png");
                const int status = runSessionChild({SessionPlay::OpenAll, files, recording(home->environment(), openedRecord()),
                                                    root_.path(), root_.path() / "opened-output.txt", std::chrono::seconds(120)});
                const Report opened = readReport(files.report);
                std::string failure = reportedFailure(root_.path() / "opened-output.txt");
                if (failure.empty()) failure = startFailure(status, opened, std::chrono::seconds(120));
                if (!failure.empty()) {
                    why = "the session that opens every window: " + failure;
                    return std::nullopt;
                }
                log_ << "the saved state: " << opened.windows.size() << " windows" << std::endl;
            }
        }
        // The watchdog command shows the setting it keeps; a step waits for
        // the target under the time limit of the core's event pump.
        std::ofstream(script()) << "version\nwdt\ns\n";
        if (!writeEndingMacro(home->settingsFolder())) {
            why = "cannot write the macro program into " + home->settingsFolder().string();
            return std::nullopt;
        }
        auto sim = linkedSimulator(*home, why);
        if (!sim) return std::nullopt;
        // It stays until the start-up's timers have run and says which keys
        // it read meanwhile.
        if (const std::string failure = start(*home, "unchanged", settings_.artifacts / "saved-state-resumed.png",
                                              {unchangedRecord(), sessionRecord(), lateReads(), {}, {}}, /*refusalPasses=*/false);
            !failure.empty()) {
            why = "the saved state started unchanged: " + failure + "; see " + home->folder().string();
            return std::nullopt;
        }
        // The same state with every window opened anew, in a copy: the keys
        // read only then, and which window's opening read each.
        log_ << "the unchanged start: " << secondsSince(began_) << " s into the sweep" << std::endl;
        auto opening = home->copyTo(root_.path() / "opening", why);
        if (!opening) return std::nullopt;
        const auto openingSim = linkedSimulator(*opening, why);
        if (!openingSim) return std::nullopt;
        if (const std::string failure = start(*opening, "opening", settings_.artifacts / "saved-state-opened-anew.png",
                                              {openingRecord(), {}, {}, kEveryWindow, openedReads()}, /*refusalPasses=*/false,
                                              /*withSessions=*/false);
            !failure.empty()) {
            why = "the saved state started with every window opened anew: " + failure + "; see " + opening->folder().string();
            return std::nullopt;
        }
        log_ << "the start that opens every window: " << secondsSince(began_) << " s into the sweep" << std::endl;
        return home;
    }

    // Where the session that opens every window, and the unchanged start,
    // record the keys they read.
    fs::path openedRecord() const { return root_.path() / "opened-reads.txt"; }
    fs::path unchangedRecord() const { return root_.path() / "unchanged-reads.txt"; }
    fs::path sessionRecord() const { return root_.path() / "session-reads.txt"; }
    fs::path openingRecord() const { return root_.path() / "opening-reads.txt"; }
    // Which window's opening read which of them (opened_window_reads.h):
    // a file of its own, apart from the record of the session above.
    fs::path openedReads() const { return root_.path() / "opened-window-reads.txt"; }
    // The keys the unchanged start read only once its use was over.
    fs::path lateReads() const { return root_.path() / "late-reads.txt"; }
    // The commands the terminal session runs, from a script and typed.
    fs::path script() const { return root_.path() / "session.scr"; }
    std::vector<std::string> recording(std::vector<std::string> environment, const fs::path& record) const {
        environment.push_back(std::string(settings::kRecordSettingsReads) + "=" + record.string());
        return environment;
    }

    // A simulator of the home's own, its settings linked to it; nothing,
    // and why, when that fails.
    static std::optional<qel::test::SimProcess> linkedSimulator(DesktopHome& home, std::string& why) {
        auto sim = qel::test::SimProcess::start("qelvarsim", {"--tcp", "0"}, why);
        if (!sim || !sim->tcpPort()) {
            why = "qelvarsim did not start: " + (sim ? sim->firstLine() : why);
            return std::nullopt;
        }
        if (!home.relink(sim->firstLine())) {
            why = "cannot link the settings to the simulator";
            return std::nullopt;
        }
        return sim;
    }

    struct StartRecords {
        fs::path desktop;
        fs::path session;
        // Where the desktop, staying past the start-up's timers, names the
        // keys it read meanwhile (stay_past_timers.h); it quits at once when empty.
        fs::path late;
        // Unless empty, the desktop opens anew the windows of these menu
        // items (opened_window_reads.h)...
        std::string openWindows;
        // ...and names there the keys each window's opening read.
        fs::path openedReads;
    };
    // A start from this home: the desktop and the terminal session in its
    // two modes, with a simulator of their own, each recording the keys it
    // reads in `record`. Empty when every program passed.
    // The terminal session is left out when `withSessions` is false.
    std::string start(DesktopHome& home, const std::string& name, const fs::path& screenshot, const StartRecords& records,
                      bool refusalPasses, bool withSessions = true) {
        std::vector<std::string> environment = recording(home.environment(), records.desktop);
        if (settings_.planted) environment.push_back(std::string(kPlantedReadsVariable) + "=1");
        if (!records.late.empty()) environment.push_back(std::string(kStayPastTimersVariable) + "=" + records.late.string());
        if (!records.openWindows.empty()) environment.push_back(std::string(kOpenWindowsVariable) + "=" + records.openWindows);
        if (!records.openedReads.empty()) environment.push_back(std::string(kOpenedReadsVariable) + "=" + records.openedReads.string());
        const SessionFiles files = home.sessionFiles(home.folder() / (name + "-report.txt"), screenshot);
        const fs::path output = home.folder() / (name + "-output.txt");
        const int status = runSessionChild({SessionPlay::RestoreAndUse, files, environment, home.folder(), output, limit_});
        if (std::string failure = reportedFailure(output); !failure.empty()) return failure;
        if (std::string failure = startFailure(status, readReport(files.report), limit_, refusalPasses); !failure.empty())
            return failure;
        if (!withSessions) return {};
        environment = recording(home.environment(), records.session);
        const std::string session = QELVAR_BIN_DIR "/qelvar-session";
        const std::string settingsFile = home.settingsFile().string();
        struct Mode {
            const char* name;
            std::vector<std::string> words;
            fs::path input;
        };
        const Mode modes[] = {
            {"script", {session, "--settings", settingsFile, "--script", script().string()}, {}},
            {"typed", {session, "--settings", settingsFile, "--link", "settings", "--interactive"}, script()},
        };
        for (const Mode& mode : modes) {
            const SessionChild child{SessionPlay::Restore, {}, environment, home.folder(),
                                     home.folder() / (name + "-" + mode.name + ".txt"), limit_};
            std::string failure = sessionFailure(runChildProgram(mode.words, child, mode.input), limit_);
            if (const std::string reported = reportedFailure(child.output); !reported.empty()) failure = reported;
            if (!failure.empty())
                return std::string("the terminal session (") + (mode.input.empty() ? "--script" : "--interactive") + "): " + failure;
        }
        return {};
    }

    // A batch of the table, or a part of one that failed or was not read.
    struct Batch {
        SweepBatch cases;
        // Shared by the parts of one batch of the table: what the batch as a
        // whole did, and whether a key of it failed alone.
        struct Origin {
            SweepBatch cases;
            std::string failure;
            bool keyFound = false;
        };
        std::shared_ptr<Origin> origin;
        // Tried alone before and not read then either.
        bool againAlone = false;
        // The rest of a failed batch whose last read key this one tries
        // alone: tried again whole when it fails, else in halves.
        SweepBatch rest;
    };

    struct Outcome {
        std::string failure;
        std::set<FoldedKey> read;
        // The case whose key the programs read last.
        std::optional<SweepCase> lastRead;
    };

    void work() {
        for (std::optional<Batch> batch; (batch = take());) {
            const std::string batchName = "start-" + std::to_string(++started_);
            const auto began = std::chrono::steady_clock::now();
            const Outcome outcome = tryBatch(batchName, batch->cases);
            const std::lock_guard lock(mutex_);
            --busy_;
            // A start near its limit is one a slower machine would cut short.
            if (const long long took = secondsSince(began); took * 2 > settings_.limit.count())
                log_ << batchName << " (" << describe(batch->cases) << ") took " << took << " s" << std::endl;
            // The keys the unchanged start reads that this one did not: their
            // values were never tried, whatever the start's status says.
            SweepBatch unread;
            for (const SweepCase& sweepCase : batch->cases) {
                const FoldedKey key = foldedKey(sweepCase.slot);
                if (outcome.read.count(key))
                    readKeys_.insert(keyName(sweepCase.slot));
                else if (unchangedRead_.count(key) || openingRead_.count(key))
                    unread.push_back(sweepCase);
            }
            if (!batch->rest.empty()) {
                // A suspect that failed was the fault, and the rest may hold
                // another; one that passed was not, so the rest is halved.
                // Next, not behind every batch still to come, so that a
                // failure is found soon after its start failed.
                Batch rest{std::move(batch->rest), batch->origin, false, {}};
                if (!outcome.failure.empty() || rest.cases.size() == 1)
                    queue_.push_front(std::move(rest));
                else
                    split(rest);
            }
            if (!outcome.failure.empty() && batch->cases.size() > 1) {
                if (batch->origin->failure.empty()) batch->origin->failure = outcome.failure;
                if (outcome.lastRead) {
                    // The key read last alone first, the rest after it.
                    Batch suspect{{*outcome.lastRead}, batch->origin, false, {}};
                    const FoldedKey key = foldedKey(outcome.lastRead->slot);
                    for (const SweepCase& sweepCase : batch->cases)
                        if (foldedKey(sweepCase.slot) != key) suspect.rest.push_back(sweepCase);
                    queue_.push_front(std::move(suspect));
                } else {
                    // Which keys: each half again, until a failing key is alone.
                    split(*batch);
                }
            } else if (!outcome.failure.empty()) {
                batch->origin->keyFound = true;
                failedKeys_.insert(keyName(batch->cases.front().slot));
                failures_.push_back(describe(batch->cases) + ": " + outcome.failure + " (" + batchName + " in " + settings_.artifacts.string() + ")");
                log_ << "FAILED " << failures_.back() << ", found " << secondsSince(began_) << " s into the sweep" << std::endl;
            } else if (!unread.empty() && batch->cases.size() > 1) {
                for (const SweepCase& sweepCase : unread) retried_.insert(foldedKey(sweepCase.slot));
                log_ << batchName << " did not read " << unread.size() << " of its " << batch->cases.size()
                     << " keys: tried again" << std::endl;
                if (unread.size() < batch->cases.size())
                    tryAgain(std::move(unread), batch->origin);
                else
                    split(*batch);
            } else if (!unread.empty() && !batch->againAlone) {
                // Alone and still not read: once more, in case a moment's
                // timing kept the read back.
                log_ << batchName << " did not read " << describe(batch->cases) << ": tried again alone" << std::endl;
                retried_.insert(foldedKey(batch->cases.front().slot));
                queue_.push_back({batch->cases, batch->origin, true, {}});
            } else if (!unread.empty()) {
                failures_.push_back(describe(batch->cases) + ": not read, though the unchanged start reads the key (" +
                                    batchName + ")");
                log_ << "FAILED " << failures_.back() << std::endl;
            }
            if (++done_ % 50 == 0) log_ << done_ << " starts" << std::endl;
            changed_.notify_all();
        }
    }

    // Cases a start did not read go along with starts still to come that
    // change neither their keys nor keys of another kind, so that trying
    // them again costs no start of its own, unless they went along twice
    // already; the rest get a start of their own.
    void tryAgain(SweepBatch unread, const std::shared_ptr<Batch::Origin>& origin) {
        SweepBatch rest;
        for (SweepCase& sweepCase : unread) {
            const FoldedKey key = foldedKey(sweepCase.slot);
            Batch* along = nullptr;
            if (++goneAlong_[describe(sweepCase)] <= 2) {
                for (Batch& queued : queue_) {
                    if (queued.cases.size() < 2 || queued.cases.front().slot.startup != sweepCase.slot.startup) continue;
                    if (std::none_of(queued.cases.begin(), queued.cases.end(),
                                     [&](const SweepCase& c) { return foldedKey(c.slot) == key; })) {
                        along = &queued;
                        break;
                    }
                }
            }
            if (along)
                along->cases.push_back(std::move(sweepCase));
            else
                rest.push_back(std::move(sweepCase));
        }
        if (!rest.empty()) queue_.push_back({std::move(rest), origin, false, {}});
    }

    void split(const Batch& batch) {
        const auto half = batch.cases.begin() + static_cast<std::ptrdiff_t>(batch.cases.size() / 2);
        queue_.push_back({SweepBatch(batch.cases.begin(), half), batch.origin, false, {}});
        queue_.push_back({SweepBatch(half, batch.cases.end()), batch.origin, false, {}});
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

    // One start with the batch's keys changed: empty when it passed, and
    // the keys its programs read.
    Outcome tryBatch(const std::string& name, const SweepBatch& cases) {
        Outcome outcome;
        std::string& failure = outcome.failure;
        if (auto home = saved_->copyTo(root_.path() / name, failure)) {
            const fs::path screenshot = home->folder() / "screen.png";
            const fs::path record = home->folder() / "reads.txt";
            // Linked first, so that a key of the link takes its tried value.
            const auto sim = linkedSimulator(*home, failure);
            if (failure.empty()) failure = writeCases(home->settingsFile(), cases);
            const bool startupOnly = std::all_of(cases.begin(), cases.end(), [](const SweepCase& c) { return c.slot.startup; });
            // The terminal session only where it reads a key the start
            // changed: it costs as much as the desktop.
            const bool withSessions = std::any_of(cases.begin(), cases.end(),
                                                  [this](const SweepCase& c) { return sessionRead_.count(foldedKey(c.slot)); });
            // The desktop stays past the start-up's timers where it changed
            // a key the unchanged start read only while it stayed.
            const bool late = std::any_of(cases.begin(), cases.end(),
                                          [this](const SweepCase& c) { return lateRead_.count(foldedKey(c.slot)); });
            const std::string opening = windowsToOpen(cases);
            if (failure.empty())
                failure = start(*home, name, screenshot,
                                {record, record, late ? home->folder() / "late-reads.txt" : fs::path(), opening, {}}, startupOnly,
                                withSessions);
            outcome.read = keysOfSettingsRead(record, home->settingsFile().filename().string());
            if (!failure.empty()) outcome.lastRead = lastRead(record, home->settingsFile().filename().string(), cases);
            std::error_code ignored;
            // What a failed start left: its screenshot, if it got so far,
            // what it printed, and the settings to start from again.
            if (!failure.empty()) {
                fs::copy_file(home->settingsFile(), settings_.artifacts / (name + ".ini"), fs::copy_options::overwrite_existing, ignored);
                fs::copy_file(screenshot, settings_.artifacts / (name + ".png"), fs::copy_options::overwrite_existing, ignored);
                for (const char* output : {"-output.txt", "-script.txt", "-typed.txt"})
                    fs::copy_file(home->folder() / (name + output), settings_.artifacts / (name + output),
                                  fs::copy_options::overwrite_existing, ignored);
            }
            fs::remove_all(home->folder(), ignored);
        }
        return outcome;
    }

    // The windows a start opens anew, where a key it changed is read only
    // as a window opens: those whose opening read them, or every window
    // for a key read after they had all opened. None when no such key.
    std::string windowsToOpen(const SweepBatch& cases) const {
        std::set<std::string> windows;
        for (const SweepCase& sweepCase : cases) {
            const FoldedKey key = foldedKey(sweepCase.slot);
            if (!openingRead_.count(key)) continue;
            const auto window = openedBy_.find(key);
            if (window == openedBy_.end()) return kEveryWindow;
            windows.insert(window->second);
        }
        std::string list;
        for (const std::string& window : windows) list += (list.empty() ? "" : "\t") + window;
        return list;
    }

    // A key no start that changed it read was never tried, whatever its
    // starts' statuses say: a failure of its own, unless a value of it
    // failed.
    void reportUnreadKeys(const std::set<std::string>& tried) {
        std::size_t expected = 0;
        for (const std::string& key : tried) {
            const bool listed = settings_.expectedUnread.count(key) != 0;
            expected += listed;
            if (readKeys_.count(key) && listed)
                failures_.push_back(key + ": read, though listed as read by no start");
            else if (!readKeys_.count(key) && !listed && !failedKeys_.count(key))
                failures_.push_back(key + ": read in no start that changed it");
            else
                continue;
            log_ << "FAILED " << failures_.back() << std::endl;
        }
        if (expected) log_ << expected << " keys tried are listed as read by no start" << std::endl;
    }

    // Batches that failed while none of their keys failed alone. One cut
    // short by the limit, whose parts all ended in time, may only be slow
    // with so many keys changed (a sanitizer's build takes some three times
    // as long): it starts once more with three times the time, and fails
    // only if it is still cut short or fails otherwise.
    void reportTogetherFailures(const std::vector<std::pair<std::string, std::shared_ptr<Batch::Origin>>>& origins) {
        const std::string cutShort = startFailure(kSessionHung, {}, settings_.limit);
        for (const auto& [what, origin] : origins) {
            if (origin->failure.empty() || origin->keyFound) continue;
            std::string failure = origin->failure;
            if (failure == cutShort) {
                limit_ = 3 * settings_.limit;
                const std::string name = "start-" + std::to_string(++started_);
                const Outcome again = tryBatch(name, origin->cases);
                limit_ = settings_.limit;
                ++done_;
                if (again.failure.empty()) {
                    log_ << what << " together " << failure << ", and then ended within " << limit_.count() * 3
                         << " s (" << name << "): slow, not hung" << std::endl;
                    continue;
                }
                failure += "; with three times the time (" + name + "): " + again.failure;
            }
            // Which keys, so that the batch can be started again by hand.
            std::string keys;
            for (const SweepCase& sweepCase : origin->cases) keys += (keys.empty() ? "" : ", ") + keyName(sweepCase.slot);
            failures_.push_back(what + " together (" + keys + "): " + failure);
        }
    }

    static long long secondsSince(std::chrono::steady_clock::time_point then) {
        return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - then).count();
    }

    const SweepSettings& settings_;
    std::ostream& log_;
    // The time a program of a start has: the settings' own but for a start
    // tried again as slow (reportTogetherFailures).
    std::chrono::seconds limit_ = settings_.limit;
    const std::chrono::steady_clock::time_point began_ = std::chrono::steady_clock::now();
    system::TemporaryFolder root_{"qelvar-saved-state-"};
    std::optional<DesktopHome> saved_;
    // The keys the unchanged start read, and of them those the desktop read
    // only as it stayed up past the start-up's timers and those the
    // terminal session read.
    std::set<FoldedKey> unchangedRead_;
    std::set<FoldedKey> lateRead_;
    // The keys read only in a start that opened every window anew, and the
    // menu item whose window's opening read each.
    std::set<FoldedKey> openingRead_;
    std::map<FoldedKey, std::string> openedBy_;
    std::set<FoldedKey> sessionRead_;
    std::deque<Batch> queue_;
    std::mutex mutex_;
    std::condition_variable changed_;
    unsigned busy_ = 0;
    std::size_t done_ = 0;
    std::atomic<std::size_t> started_{0};
    std::vector<std::string> failures_;
    std::set<std::string> readKeys_;
    // The keys a value of which failed in a start of its own.
    std::set<std::string> failedKeys_;
    std::set<FoldedKey> retried_;
    // How often each case went along with another start.
    std::map<std::string, int> goneAlong_;
};

}  // namespace

SweepOutcome runSavedStateSweep(const SweepSettings& settings, std::ostream& log) { return Sweep(settings, log).run(); }

}  // namespace qel::host::test
