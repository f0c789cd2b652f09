// The script interpreter: runs script files of debugger commands with a small
// control-flow language (if/else/endi, while/break/endw), comments and
// register or memory assignments, one step at a time.
//
// Script files nest up to ten deep; only the innermost one runs. A loop body
// is read from its file once and replayed from memory however often it
// repeats. Failures leave their number in the core's current error.
#pragma once

#include "host/srcwin/script_commands.h"

#include <array>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace qel::host {

// What a line is.
enum class StatementClass {
    EndOfFile = 0,
    Command = 1,
    If = 2,
    Else = 3,
    EndIf = 4,
    While = 5,
    Break = 6,
    EndWhile = 7,
    Comment = 8,
    Empty = 9,
};

namespace script_error {
inline constexpr std::uint32_t kIllegalEndIf = 2400;
inline constexpr std::uint32_t kIllegalEndWhile = 2401;
inline constexpr std::uint32_t kEndOfFile = 2402;  // ER_BAT_EOF
inline constexpr std::uint32_t kMissingEndIf = 2403;
inline constexpr std::uint32_t kLineTooLong = 2404;
inline constexpr std::uint32_t kNestTooDeep = 2405;
inline constexpr std::uint32_t kCannotFind = 2406;
inline constexpr std::uint32_t kCannotRead = 2407;
inline constexpr std::uint32_t kIllegal = 2408;
inline constexpr std::uint32_t kMissingEndWhile = 2409;
inline constexpr std::uint32_t kTooManyFiles = 2410;
inline constexpr std::uint32_t kNoScript = 2411;  // ER_BAT_NONE
inline constexpr std::uint32_t kIllegalBreak = 2412;
}  // namespace script_error

inline constexpr std::size_t kMaxScriptLine = 4096;
inline constexpr int kMaxScriptFiles = 10;
inline constexpr int kMaxScriptBlocks = 32;

class ScriptInterpreter {
public:
    explicit ScriptInterpreter(std::unique_ptr<ScriptCommands> commands);
    ~ScriptInterpreter();
    ScriptInterpreter(const ScriptInterpreter&) = delete;
    ScriptInterpreter& operator=(const ScriptInterpreter&) = delete;

    // Each returns 1 on success, 0 with the current error set.
    int open(const char* fileName);
    int step();
    int current(const char** fullPath, int* line) const;
    int getData(const char** text);
    void close();
    // The number of open files into *depth; 1 while another can be opened.
    int depth(int* depth) const;

    int openFiles() const { return static_cast<int>(levels_.size()); }
    ScriptCommands& commands() { return *commands_; }

private:
    struct Level;
    struct Line;

    Level& top() { return *levels_.back(); }

    // Reading.
    std::uint32_t readLine(Level& level, std::string& line);
    std::uint32_t readFileLine(Level& level, std::string& line);
    std::uint32_t classify(Level& level, bool consume, Line& out);
    std::uint32_t peek(Level& level, Line& out);

    // Executing one statement; false with the error set.
    bool execute(Level& level, bool passedOver);
    bool checkSyntax(Level& level, Line& line);
    bool keepLoopBooks(Level& level, const Line& line);
    bool act(Level& level, const Line& line, bool passedOver);
    bool interpreterError(Level& level, std::uint32_t number);
    void echo(Level& level, const std::string& text);

    std::unique_ptr<ScriptCommands> commands_;
    // Shared with the running step: a command may close its own script (by
    // reading past its end, say), and its statement still finishes on it.
    std::vector<std::shared_ptr<Level>> levels_;
};

}  // namespace qel::host
