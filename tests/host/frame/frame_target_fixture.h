// A connected target with the host's frame functions bound to the core
// linked into the test program, Qt made for the test, and the dialogs'
// refusals recorded instead of shown.
#pragma once

#include "host/frame/dialogs/dialog_errors.h"
#include "platform/system/temporary_files.h"
#include "tests/support/target_fixture.h"

#include <QApplication>

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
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

    // Made and ended within each test, so nothing of Qt outlives the test
    // into the program's exit.
    std::unique_ptr<QApplication> application_;
    void* self_ = nullptr;
    std::vector<std::string> refusals_;
    system::TemporaryFolder folder_{"qelvar-frame-"};
};

}  // namespace qel::host::test
