/*
 * Puts the application object, the error state, the script output and the working folder into a
 * known state for each test, and stands in for the script libraries with a tiny language of its
 * own. Commands enter through runCommand, assignments through assign and conditions through
 * evaluate, which assign also uses for its operands. A failure travels as a return of 0 with an
 * error number already set. The fake commands and the fixture share one Record, so a test can
 * plant variables and read back what ran. ScriptWindowTest builds its objects after the base
 * set-up and drops them before the base tear-down.
 */
#include "tests/host/host_fixture.h"

#include "host/frame/app/core_functions.h"
#include "host/frame/errors/err_functions.h"
#include "host/frame/app/run_state.h"
#include "host/frame/app/vqb_core_app.h"
#include "host/srcwin/script_console.h"
#include "host/srcwin/script_output.h"
#include "host/srcwin/scri_functions.h"
#include "platform/module/missing_entry_point.h"

#include <fstream>

namespace qel::host::test {
namespace {

std::string trimmed(std::string text) {
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.pop_back();
    const auto first = text.find_first_not_of(" \t");
    return first == std::string::npos ? std::string() : text.substr(first);
}

}  // namespace

void FakeScriptCommands::bind() {
    if (record_->missingInterpreter) module::reportMissingEntryPoint("CMD_parse");
    ++record_->binds;
}

int FakeScriptCommands::runCommand(const char* line) {
    const std::string text = line;
    record_->commands.push_back(text);
    // A search from the end limited to position 0 matches at the start alone, so this is a prefix
    // test. The line is already recorded by now, so failed commands show up in the record too.
    if (text.rfind("fail", 0) == 0) {
        if (text == "fail data") record_->dataLines.emplace_back(SCRI_Gets());
        ERR_SetErrMsg(2600);
        return 0;
    }
    if (text == "data") {
        record_->dataLines.emplace_back(SCRI_Gets());
        return 1;
    }
    if (text.rfind("open ", 0) == 0) {
        SCRI_ScriptOpen(text.substr(5).c_str(), 1);
        return 1;
    }
    if (text == "stop") {
        if (auto* window = GetScrWnd()) window->setBusy(false);
        return 1;
    }
    return 1;
}

// Writes the value on success alone. With i at 2, "(i<3)" loses its parentheses, splits at the "<"
// into 2 and 3 and gives 1; an unknown name or an empty operand sets 6401 and returns 0.
int FakeScriptCommands::evaluate(const char* condition, std::uint32_t* value) {
    std::string text = trimmed(condition);
    while (text.size() >= 2 && text.front() == '(' && text.back() == ')') {
        text = trimmed(text.substr(1, text.size() - 2));
    }
    auto operand = [&](const std::string& word, std::int64_t& out) {
        if (word.empty()) return false;
        if (std::isdigit(static_cast<unsigned char>(word[0]))) {
            out = std::stoll(word);
            return true;
        }
        const auto it = record_->variables.find(word);
        if (it == record_->variables.end()) return false;
        out = it->second;
        return true;
    };
    std::int64_t result = 0;
    const auto less = text.find('<');
    bool ok = false;
    if (less == std::string::npos) {
        ok = operand(text, result);
    } else {
        std::int64_t left = 0;
        std::int64_t right = 0;
        ok = operand(trimmed(text.substr(0, less)), left) &&
             operand(trimmed(text.substr(less + 1)), right);
        result = left < right;
    }
    if (!ok) {
        ERR_SetErrMsg(6401);
        return 0;
    }
    *value = static_cast<std::uint32_t>(result);
    return 1;
}

// With i at 2, "%i=i+1" takes the name "i" and the right side "i+1", evaluates 2 and 1 and stores
// 3. Names on the right carry no percent sign. When an operand fails, evaluate has set the error
// and the variable keeps its old value.
int FakeScriptCommands::assign(const char* statement) {
    const std::string text = statement;
    const auto equals = text.find('=');
    if (text.empty() || text[0] != '%' || equals == std::string::npos) {
        ERR_SetErrMsg(26207);
        return 0;
    }
    const std::string name = trimmed(text.substr(1, equals - 1));
    const std::string right = trimmed(text.substr(equals + 1));
    const auto plus = right.find('+');
    std::uint32_t value = 0;
    if (plus == std::string::npos) {
        if (!evaluate(right.c_str(), &value)) return 0;
        record_->variables[name] = value;
        return 1;
    }
    std::uint32_t left = 0;
    std::uint32_t add = 0;
    if (!evaluate(right.substr(0, plus).c_str(), &left) ||
        !evaluate(right.substr(plus + 1).c_str(), &add)) {
        return 0;
    }
    record_->variables[name] = left + add;
    return 1;
}

void HostTest::SetUp() {
    ASSERT_TRUE(core_) << core_.error();
    ASSERT_TRUE(gui_) << gui_.error();
    profile_ = folder_.path() / "qelvar.ini";
    vqbApp().SetModules(core_.get(), gui_.get(), nullptr, nullptr);
    vqbApp().SetProfileFile(profile_);
    vqbApp().SetQuitFlag(0);
    vqbApp().SetMainWindow(nullptr);
    ui_ = std::make_shared<ui::RecordingUiServices>();
    ui::installUiServices(ui_);
    ERR_Init();
    scriptOutput().setEcho(true);
    runStateCache().reset();
    // Saved before the change of folder, since TearDown has to return there.
    previousFolder_ = std::filesystem::current_path();
    std::filesystem::current_path(folder_.path());
}

void HostTest::TearDown() {
    // The folder member is destroyed after TearDown, so the process must leave it first, or the
    // next test would start in a folder that is gone.
    std::filesystem::current_path(previousFolder_);
    ui::installUiServices(nullptr);
    vqbApp().SetModules(nullptr, nullptr, nullptr, nullptr);
    vqbApp().SetProfileFile({});
    vqbApp().SetQuitFlag(0);
}

std::filesystem::path HostTest::writeFile(const std::string& name, const std::string& text) const {
    const auto path = folder_.path() / name;
    // The unnamed stream closes at the end of this statement, so the file is complete when the
    // path is returned.
    std::ofstream(path, std::ios::binary) << text;
    return path;
}

std::uint32_t HostTest::currentError() const { return coreFunctions().ERR_GetErrID(); }

void ScriptWindowTest::SetUp() {
    HostTest::SetUp();
    record_ = std::make_shared<FakeScriptCommands::Record>();
    // The interpreter owns the fake; the shared record is the test's way to see into it.
    interpreter_ = std::make_unique<ScriptInterpreter>(std::make_unique<FakeScriptCommands>(record_));
    console_ = std::make_unique<ScriptConsole>(*interpreter_);
}

void ScriptWindowTest::TearDown() {
    // The console was built on a reference to the interpreter, so it goes first.
    console_.reset();
    interpreter_.reset();
    HostTest::TearDown();
}

std::string ScriptWindowTest::output() const {
    std::string all;
    if (!console_) return all;
    for (const auto& line : console_->lines()) all += line + "\n";
    return all;
}

}  // namespace qel::host::test
