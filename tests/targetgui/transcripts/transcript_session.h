// One session of the command language as the headless program runs it: the
// build's libraries opened and bound by name (core, command language,
// transport, a macro engine), the simulated target connected, a gcc -m32
// program loaded, and script files run through the script console, whose
// output is the transcript.
#pragma once

#include "host/srcwin/script_console.h"
#include "platform/ui/recording_ui_services.h"
#include "platform/window/window_registry.h"
#include "tests/support/sim_process.h"

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace qel::test {

// The whole file as text.
std::string readText(const std::filesystem::path& path);

class TranscriptSession {
public:
    // The first name of the command language's binding lists that the core
    // library at `corePath` does not export; empty when it exports them all.
    static std::string missingName(const std::string& corePath);

    // Everything up to the loaded program; false with the reason.
    bool start(const std::string& corePath, std::string& why);
    // Whether a start failed only because this machine cannot build the
    // program (no usable gcc -m32): the one failure a test may skip on.
    bool lacksCompiler() const { return lacksCompiler_; }
    // Makes "prog.elf" in the working folder instead of the transcripts'
    // own program; false when it cannot. Set before start.
    std::function<bool(const std::filesystem::path& folder)> buildProgram;
    // The macro engine library to open; the transcripts' test engine when empty.
    std::string enginePath;
    // Runs one line as typed in the script window; the output it gave.
    std::string type(const std::string& line);
    // What the console has shown of the line under way so far.
    const std::string& shown() const { return output_; }
    ~TranscriptSession();

    // Copies a file from the transcript sources into the working folder,
    // its ${symbol} references filled in.
    void provide(const std::filesystem::path& source);
    // Runs a script file of the working folder to its end; the output.
    std::string runScript(const std::string& name);

    // "${name}" to the symbol's address (six hexadecimal digits), and back.
    std::string fill(std::string text) const;
    std::string unfill(std::string text, const std::string& usedIn) const;

    const std::filesystem::path& folder() const { return folder_; }

private:
    bool compileProgram(std::string& why);
    bool readSymbols(const std::filesystem::path& elf, std::string& why);
    void* coreEntry(const char* name) const;

    std::shared_ptr<ui::RecordingUiServices> ui_;
    std::filesystem::path folder_;
    std::filesystem::path previousFolder_;
    void* core_ = nullptr;
    void* gui_ = nullptr;
    void* transport_ = nullptr;
    void* engine_ = nullptr;
    std::optional<SimProcess> sim_;
    std::optional<win::WindowRegistration> frame_;
    std::unique_ptr<host::ScriptConsole> console_;
    std::string output_;
    std::map<std::string, std::string> symbols_;  // name -> address text
    bool lacksCompiler_ = false;
    bool connected_ = false;
};

}  // namespace qel::test
