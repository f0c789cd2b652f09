// The host's functions over the real core and target GUI libraries: the
// application object holds their handles, as after start-up, settings live in
// a temporary file, and the user interface records and answers.
#pragma once

#include "host/srcwin/script_commands.h"
#include "host/srcwin/script_console.h"
#include "host/srcwin/script_interpreter.h"
#include "platform/system/temporary_files.h"
#include "platform/ui/recording_ui_services.h"
#include "tests/support/loaded_library.h"
#include "tests/support/reachable_folder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace qel::host::test {

// Command lines and expressions for scripts, without the libraries that do
// not run them yet: commands are recorded; "fail ..." fails with 2600
// ("fail data" after reading a data line); "data" reads a data line; "open FILE" opens a nested script; "stop" presses
// the stop button. Conditions are a number, a name, or "name<number";
// assignments "%name=number" or "%name=name+number".
class FakeScriptCommands final : public ScriptCommands {
public:
    struct Record {
        std::vector<std::string> commands;
        std::vector<std::string> dataLines;
        std::map<std::string, std::int64_t> variables;
        int binds = 0;
        // Binding fails as with a library that lacks the interpreter.
        bool missingInterpreter = false;
    };
    explicit FakeScriptCommands(std::shared_ptr<Record> record) : record_(std::move(record)) {}

    void bind() override;
    int runCommand(const char* line) override;
    int evaluate(const char* condition, std::uint32_t* value) override;
    int assign(const char* statement) override;

private:
    std::shared_ptr<Record> record_;
};

class HostTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    std::filesystem::path writeFile(const std::string& name, const std::string& text) const;
    std::uint32_t currentError() const;

    qel::test::LoadedLibrary core_{"libqelvardll.so"};
    qel::test::LoadedLibrary gui_{"libqelvargui.so"};
    system::TemporaryFolder folder_ = qel::test::reachableTemporaryFolder("qelvar-host-");
    std::filesystem::path profile_;
    std::shared_ptr<ui::RecordingUiServices> ui_;
    std::filesystem::path previousFolder_;
};

// The same with a script window model over an interpreter of its own whose
// commands and expressions are the fake ones.
class ScriptWindowTest : public HostTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Every output line, each ended by a newline.
    std::string output() const;

    std::shared_ptr<FakeScriptCommands::Record> record_;
    std::unique_ptr<ScriptInterpreter> interpreter_;
    std::unique_ptr<ScriptConsole> console_;
};

}  // namespace qel::host::test
