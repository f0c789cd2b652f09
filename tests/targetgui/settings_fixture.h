// The settings sheets over the real core library: the application object
// holds the core's handle, settings live in a temporary file, the user
// interface records, and sheets are answered by scripts the test queues.
#pragma once

#include "platform/system/temporary_files.h"
#include "platform/ui/recording_ui_services.h"
#include "targetgui/settings/lan_config_dialog.h"
#include "targetgui/settings/property_sheet.h"
#include "targetgui/settings/sheet_presenter.h"

#include <gtest/gtest.h>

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

    system::TemporaryFolder folder_{"qelvar-startup-"};
    std::filesystem::path profile_;
    std::shared_ptr<ui::RecordingUiServices> ui_;
    std::shared_ptr<RecordingPresenter> presenter_;
};

// The core library, loaded once for the process as the host loads it.
void* coreModule();
void* guiModule();
void* transportModule();

}  // namespace qel::targetgui::test
