// Start-up over stand-in libraries: a program folder in a temporary tree
// ("bin" beside "lib"), a per-user settings folder in the same tree
// ("config/qelvar"), definition files naming the stand-ins, a recording user
// interface, and one log that the stand-ins' calls append to in order.
#pragma once

#include "host/frame/app/vqb_core_app.h"
#include "platform/system/temporary_files.h"
#include "platform/ui/recording_ui_services.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace qel::host::test {

// What the stand-in libraries recorded since the last clear.
std::vector<std::string>& stubLog();

class StartupTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Writes bin/<name> with the text.
    std::filesystem::path writeProgramFile(const std::string& name, const std::string& text) const;
    // A definition file naming the three libraries (and the engine when not
    // empty), remembered in the program's own settings so no dialog is asked.
    std::filesystem::path writeDefinition(const std::string& core, const std::string& gui,
                                          const std::string& transport,
                                          const std::string& engine = {},
                                          const std::string& product = "qeltest");
    std::vector<std::string> messages() const;

    system::TemporaryFolder root_{"qelvar-startup-"};
    std::filesystem::path bin_;
    std::filesystem::path lib_;
    // Where the profiles go: XDG_CONFIG_HOME is root/config while a test runs.
    std::filesystem::path settings_;
    std::shared_ptr<ui::RecordingUiServices> ui_;

private:
    std::optional<std::string> configHome_;
};

}  // namespace qel::host::test
