// Script files of any bytes, read through the real file reader and stepped
// like the script window does: whatever the file holds, every step ends with
// success or an error number of the reader's own (or of the commands it ran),
// the current line stays positive and no more than ten files are ever open.
//
// The input is the script; its bytes, taken in turn, also answer the
// conditions, decide which commands fail and when a data line is asked for,
// so a `while (1)` loops until the step bound and other loops end at random.
#include "core/api/err.h"
#include "host/frame/app/core_functions.h"
#include "host/srcwin/script_commands.h"
#include "host/srcwin/script_interpreter.h"
#include "host/srcwin/script_output.h"
#include "platform/system/temporary_files.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <span>
#include <string>

// The frame's script output, without the frame: echoed lines go nowhere, as
// with no script window (the core table is core_error_table.cpp's).
namespace qel::host {

void ScriptOutput::print(std::string_view) {}

ScriptOutput& scriptOutput() {
    static ScriptOutput output;
    return output;
}

}  // namespace qel::host

namespace {

using qel::host::ScriptInterpreter;

constexpr std::uint32_t kCommandError = 9001;
constexpr int kMaxSteps = 10000;

// One script file per process, rewritten for each input, in a folder
// removed when the run ends.
const std::string& scriptPath() {
    static const qel::system::TemporaryFolder folder("qelvar-script-fuzz-");
    static const std::string path = (folder.path() / "input.scr").string();
    if (!folder) std::abort();
    return path;
}

class Answers {
public:
    explicit Answers(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
    std::uint8_t next() { return bytes_.empty() ? 0 : bytes_[at_++ % bytes_.size()]; }

private:
    std::span<const std::uint8_t> bytes_;
    std::size_t at_ = 0;
};

class InputCommands : public qel::host::ScriptCommands {
public:
    InputCommands(Answers& answers, ScriptInterpreter*& interpreter)
        : answers_(answers), interpreter_(interpreter) {}

    void bind() override {}
    int runCommand(const char* line) override {
        // The command language's script command: a nested script, here the
        // same file again until the nesting limit refuses it.
        if (std::strncmp(line, "nest", 4) == 0) return interpreter_->open(scriptPath().c_str());
        // A command that reads a data line takes it from the script, which
        // is closed when it has none left; another closes it outright.
        if (std::strncmp(line, "data", 4) == 0) {
            const char* text = nullptr;
            if (interpreter_->getData(&text) != 1) interpreter_->close();
        } else if (std::strncmp(line, "quit", 4) == 0) {
            interpreter_->close();
        }
        return succeed();
    }
    int evaluate(const char*, std::uint32_t* value) override {
        const std::uint8_t answer = answers_.next();
        if (answer % 11 == 10) return fail();
        *value = answer & 1;
        return 1;
    }
    int assign(const char*) override { return succeed(); }

private:
    int succeed() { return answers_.next() % 5 == 4 ? fail() : 1; }
    static int fail() {
        ERR_SetErrID(kCommandError);
        return 0;
    }

    Answers& answers_;
    ScriptInterpreter*& interpreter_;
};

bool knownError(std::uint32_t number) {
    using namespace qel::host::script_error;
    return (number >= kIllegalEndIf && number <= kIllegalBreak) || number == kCommandError;
}

void checkState(const ScriptInterpreter& interpreter) {
    const int open = interpreter.openFiles();
    if (open < 0 || open > qel::host::kMaxScriptFiles) std::abort();
    int depth = -1;
    if ((interpreter.depth(&depth) == 1) != (open < qel::host::kMaxScriptFiles) || depth != open) {
        std::abort();
    }
    if (open == 0) return;
    const char* path = nullptr;
    int line = 0;
    if (interpreter.current(&path, &line) != 1 || !path || path[0] != '/' || line <= 0) {
        std::abort();
    }
}

void checkFailure() {
    if (!knownError(ERR_GetErrID())) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    {
        std::FILE* file = std::fopen(scriptPath().c_str(), "wb");
        if (!file) std::abort();
        if (size != 0 && std::fwrite(data, 1, size, file) != size) std::abort();
        std::fclose(file);
    }
    Answers answers({data, size});
    ScriptInterpreter* self = nullptr;
    ScriptInterpreter interpreter(std::make_unique<InputCommands>(answers, self));
    self = &interpreter;

    ERR_SetErrID(0);
    if (interpreter.open(scriptPath().c_str()) != 1) std::abort();
    checkState(interpreter);
    for (int steps = 0; steps < kMaxSteps && interpreter.openFiles() > 0; ++steps) {
        ERR_SetErrID(0);
        if (answers.next() % 16 == 15) {
            const char* text = nullptr;
            if (interpreter.getData(&text) == 1) {
                if (!text || std::strlen(text) > qel::host::kMaxScriptLine) std::abort();
            } else {
                checkFailure();
                // The script window's data line then comes from an enclosing
                // script or the person.
                interpreter.close();
            }
        } else if (interpreter.step() != 1) {
            checkFailure();
            // The script window closes a file at its end and goes on otherwise.
            if (ERR_GetErrID() == qel::host::script_error::kEndOfFile) interpreter.close();
        }
        checkState(interpreter);
    }
    return 0;
}
