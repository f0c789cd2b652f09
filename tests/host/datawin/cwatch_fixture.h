// The C watch family over the core linked into the test program, a program
// built by gcc -m32 loaded into it and qelvarsim connected; dialogs answered
// from a script, refusals and messages recorded.
#pragma once

#include "tests/host/frame/frame_target_fixture.h"

#include "host/datawin/cwatch/cwatch_model.h"
#include "host/datawin/cwatch/cwatch_prompts.h"
#include "host/datawin/cwatch/cwatch_view_model.h"
#include "platform/ui/recording_ui_services.h"

#include <deque>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace qel::host::test {

// Globals of every shape the windows expand, a file-local and a function
// with nested blocks.
extern const char* const kCwatchProgram;
// Two units; paths.c's file-local constants (sep, bias, magic) and
// path_depth's local step are what gcc keeps only as values from -O1 on.
extern const std::vector<std::pair<std::string, std::string>> kConstantsProgram;

class ScriptedCwatchPrompts final : public CwatchPrompts {
public:
    std::deque<std::optional<std::string>> texts;
    std::deque<std::optional<ArrayRange>> ranges;
    std::deque<std::optional<std::string>> areas;
    bool deleteAll = true;
    // "add <preset>", "add* <preset>", "set", "range <start> <end>", ...
    std::vector<std::string> asked;

    std::optional<std::string> addExpression(const std::string& preset) override;
    std::optional<std::string> addPointerExpression(const std::string& preset) override;
    std::optional<std::string> setValue() override;
    std::optional<ArrayRange> arrayRange(const std::string& message, const std::string& start,
                                         const std::string& end) override;
    bool confirmDeleteAll() override;
    std::optional<std::string> ramMonitorArea(const std::string& start) override;
    std::optional<AccessColours> accessColours(const AccessColours& colours) override;
    std::optional<std::int32_t> samplingPeriod(std::int32_t milliseconds) override;

private:
    std::optional<std::string> nextText();
};

class CwatchTest : public ProgramTargetTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Connects, builds and loads the program; false (skip) without gcc -m32.
    bool loadProgram(const char* source = kCwatchProgram);
    // Downloads a built program: its code and data into the target.
    bool downloadProgram(const std::string& elf);

    CwatchModel& model();
    // A window of the kind over the model, `lines` lines high.
    CwatchViewModel& open(int kind, int lines = 20);
    void close(int kind);
    // The expressions of a kind's rows, children indented by two blanks a level.
    std::vector<std::string> rows(int kind);
    int find(int kind, const std::string& expression);

    std::unique_ptr<CwatchModel> model_;
    std::unique_ptr<CwatchViewModel> views_[kCwatchKinds];
    ScriptedCwatchPrompts prompts_;
    std::shared_ptr<ui::RecordingUiServices> ui_;
    std::uint32_t now_ = 0;
    std::string watchFile_;
    std::filesystem::path profile_;
};

}  // namespace qel::host::test
