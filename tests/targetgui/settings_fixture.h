// The settings sheets over the real core library: the application object
// holds the core's handle, settings live in a temporary file, the user
// interface records, and sheets are answered by scripts the test queues.
#pragma once

#include "platform/system/temporary_files.h"
#include "platform/ui/recording_ui_services.h"
#include "targetgui/settings/emem_sheet.h"
#include "targetgui/settings/lan_config_dialog.h"
#include "targetgui/settings/property_sheet.h"
#include "targetgui/settings/sheet_presenter.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace qel::targetgui::test {

// Shows every sheet to the next queued script, which edits it as a person
// would and answers whether it closed with OK. With no script left a sheet
// is cancelled.
class RecordingPresenter final : public SheetPresenter {
public:
    using Script = std::function<bool(PropertySheet&)>;
    using LanScript = std::function<bool(LanConfigDialog&)>;

    void queue(Script script) { scripts_.push_back(std::move(script)); }
    void queueLan(LanScript script) { lanScripts_.push_back(std::move(script)); }
    void queueFile(std::optional<std::string> path) { files_.push_back(std::move(path)); }

    bool runSheet(PropertySheet& sheet) override;
    bool runLanDialog(LanConfigDialog& dialog) override;
    std::optional<std::string> chooseFile(const FileChoice& choice) override;
    std::optional<std::string> chooseFolder(const std::string& title, const std::string& initial) override;

    // Captions of the sheets and dialogs shown, in order.
    std::vector<std::string> shown;
    std::vector<FileChoice> fileChoices;
    std::size_t scriptsLeft() const { return scripts_.size(); }

private:
    std::deque<Script> scripts_;
    std::deque<LanScript> lanScripts_;
    std::deque<std::optional<std::string>> files_;
};

// OK as the button presses it: true when the sheet closed.
bool pressOk(PropertySheet& sheet);

// What the emulation-memory sheet told the target, and how the target is
// to answer. Stands in for the core's emulation-memory exports, which this
// build's core does not have yet.
struct TargetLog {
    std::array<std::int32_t, 5> levels{1, 0, 1, 1, 1};
    bool statusOk = true;
    char sizeCode = '0';
    bool running = false;
    bool dataOk = true;
    std::uint32_t dataError = 0;
    int failMapAt = -1;
    std::vector<std::array<std::uint32_t, 7>> data;
    std::vector<std::pair<std::int32_t, char>> maps;
};

class StandInTarget final : public EmemTarget {
public:
    StandInTarget(TargetLog& log, std::function<void(std::uint32_t)> setError)
        : log_(log), setError_(std::move(setError)) {}
    bool mcuStatus(std::array<std::int32_t, 5>& levels) override {
        levels = log_.levels;
        return log_.statusOk;
    }
    bool emulationMemorySize(char& code) override {
        code = log_.sizeCode;
        return true;
    }
    bool running() override { return log_.running; }
    bool setEmemData(const std::array<std::uint32_t, 7>& words) override {
        log_.data.push_back(words);
        if (!log_.dataOk) setError_(log_.dataError);
        return log_.dataOk;
    }
    bool putMap(std::int32_t position, char map) override {
        log_.maps.emplace_back(position, map);
        if (static_cast<int>(log_.maps.size()) - 1 == log_.failMapAt) {
            setError_(16213);
            return false;
        }
        return true;
    }

private:
    TargetLog& log_;
    std::function<void(std::uint32_t)> setError_;
};

class SettingsTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // A key of the settings file, nullopt when it is not there.
    std::optional<std::string> key(const std::string& section, const std::string& name) const;
    void write(const std::string& section, const std::string& name, const std::string& value) const;
    // The text of the whole settings file.
    std::string profileText() const;
    std::filesystem::path writeFile(const std::string& name, const std::string& text) const;
    void setDefinition(const std::map<std::string, std::map<std::string, std::string>>& sections);
    std::uint32_t currentError() const;
    void setError(std::uint32_t number) const;
    std::vector<std::string> messages() const;
    // An emulation-memory sheet over the stand-in target.
    std::unique_ptr<EmemSheet> makeSheet(bool viewMode, McuRecord record = {});

    TargetLog log_;

    system::TemporaryFolder folder_{"qelvar-startup-"};
    std::filesystem::path profile_;
    std::shared_ptr<ui::RecordingUiServices> ui_;
    std::shared_ptr<RecordingPresenter> presenter_;
};

// The core library, loaded once for the process as the host loads it.
void* coreModule();
void* guiModule();
void* transportModule();

// The serial ports of a machine that has none.
inline std::vector<std::string> noPorts() { return {}; }

// A function of the core library by its exported name.
template <class F>
F core(const char* name) {
    return reinterpret_cast<F>(::dlsym(coreModule(), name));
}

}  // namespace qel::targetgui::test
