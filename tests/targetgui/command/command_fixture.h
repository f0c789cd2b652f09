// The command language driven directly: the real core library loaded as the
// host loads it, the command language's core pointers bound from it (with
// test stand-ins for the evaluator entry points the core does not export
// yet), a script console collecting the output, answers from recording UI
// services, and a fresh settings file and working folder for each test.
#pragma once

#include "host/srcwin/script_console.h"
#include "platform/ui/recording_ui_services.h"
#include "tests/support/scoped_environment.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

namespace qel::test {

// The build's core library, loaded once for the process.
void* coreLibrary();
// This test program, where CMD_parse is found as the host finds it.
void* thisProgram();
// The test macro engine, loaded once.
void* macroEngine();

class CommandTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // CMD_parse on a writable copy of the line.
    int run(const std::string& line);
    // The core's current error number.
    std::uint32_t error() const;
    // Everything printed to the script output since the last take.
    std::string takeOutput();
    // Sets the core's current error to 0.
    void clearError();
    // Adds text to what takeOutput gives, for fixtures with listeners of their own.
    void appendOutput(std::string_view text) { output_.append(text); }

    void withMacroEngine(bool on);
    // Binds the command language's core pointers from the real core again,
    // with the stand-ins where it lacks a name.
    static void bindCoreFunctions();

    std::shared_ptr<ui::RecordingUiServices> ui_;
    std::filesystem::path folder_;
    std::filesystem::path ini_;
    std::unique_ptr<host::ScriptConsole> console_;

private:
    // The core's messages are compared in English, whatever the machine's language.
    ScopedEnvironment language_{"LC_ALL", "C.UTF-8"};
    std::filesystem::path previousFolder_;
    std::string output_;
};

}  // namespace qel::test
