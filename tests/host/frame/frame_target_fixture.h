// A connected target with the host's frame functions bound to the core
// linked into the test program, Qt made for the test, and the dialogs'
// refusals recorded instead of shown.
#pragma once

#include "host/frame/dialogs/dialog_errors.h"
#include "platform/system/temporary_files.h"
#include "tests/support/target_fixture.h"
#include "tests/support/reachable_folder.h"

#include <QApplication>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace qel::host::test {

class FrameTargetTest : public qel::test::TargetTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // "current N" (the core's current error), "error N", "error N value V", "beep".
    DialogErrors recordingErrors();
    // Exactly one refusal recorded, starting with `prefix`; none for "".
    void expectRefusal(std::string_view prefix) const;
    std::filesystem::path artifact(const std::string& name) const;
    // Settings that read gcc's ELF/DWARF 2 programs, in the test's folder;
    // TearDown lets them go.
    void useElfSettings();
    // Runs the events until the condition holds; false after three seconds.
    static bool waitFor(const std::function<bool()>& done);
    // The target's program counter.
    static std::uint32_t pc();

    // Made and ended within each test, so nothing of Qt outlives the test
    // into the program's exit.
    std::unique_ptr<QApplication> application_;
    void* self_ = nullptr;
    std::vector<std::string> refusals_;
    system::TemporaryFolder folder_ = qel::test::reachableTemporaryFolder("qelvar-frame-");
};

// A test over the example program (examples/first_program.c), built by its
// own script into the test's folder, with the settings that read it.
class FirstProgramTest : public FrameTargetTest {
protected:
    void SetUp() override;

    std::string program_;
    bool built_ = false;  // false when gcc -m32 cannot build it
};

// A test that loads gcc-built programs into the core and leaves none behind.
class ProgramTargetTest : public FrameTargetTest {
protected:
    void TearDown() override;

    // No program, with the empty tables start-up leaves.
    static void forgetProgram();
    // Writes the files into the test's folder, builds them at the level and
    // loads the program's symbols; false (the test skips) without gcc -m32.
    bool loadBuiltProgram(const std::vector<std::pair<std::string, std::string>>& files,
                          const std::string& level = "-O0");
};

}  // namespace qel::host::test
