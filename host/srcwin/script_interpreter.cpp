/*
 * Runs script files statement by statement from a stack of open files, the newest on top. open()
 * pushes a file; step() looks at its next line, classifies it, checks its syntax, records it while
 * a loop is open and acts on it, handing commands, conditions and assignments to the
 * ScriptCommands object. Blocks that do not apply are still read, so that nesting stays known, and
 * loops repeat from lines kept in memory instead of seeking in the file. At a file's end step()
 * fails with kEndOfFile and leaves the file on the stack until close() is called.
 */
#include "host/srcwin/script_interpreter.h"

#include "host/frame/app/core_functions.h"
#include "host/frame/errors/err_functions.h"
#include "host/frame/errors/error_snapshot.h"
#include "host/srcwin/script_output.h"
#include "platform/system/regular_file.h"
#include "platform/system/unique_file.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cctype>
#include <filesystem>
#include <optional>
#include <string_view>

namespace qel::host {
namespace {

using namespace script_error;

constexpr std::size_t kReadChunk = 4097;

struct Keyword {
    std::string_view word;
    StatementClass kind;
};

constexpr Keyword kScriptKeywordTable[] = {
    {"if", StatementClass::If},       {"else", StatementClass::Else},
    {"endi", StatementClass::EndIf},  {"while", StatementClass::While},
    {"break", StatementClass::Break}, {"endw", StatementClass::EndWhile},
};

enum BlockKind { kIfBlock = 1, kWhileBlock = 2 };
// A level reads straight from its file outside loops, records what it reads during a loop's first
// pass, and replays the record for later passes.
enum Recording { kFromFile = 0, kRecording = 1, kReplaying = 2 };

bool isBlank(char c) { return c == ' ' || c == '\t'; }
// The cast matters: isalpha is undefined for a negative char, which a byte above 127 can be.
bool isLetter(char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0; }

std::size_t skipBlanks(std::string_view text, std::size_t at) {
    while (at < text.size() && isBlank(text[at])) ++at;
    return at;
}

// Only blanks, then the end or a ";" comment.
bool onlyCommentFollows(std::string_view text, std::size_t at) {
    at = skipBlanks(text, at);
    return at == text.size() || text[at] == ';';
}

// Tells which statements use up a step. The others (else, endi, endw, empty lines) run along
// behind the statement before them, so a step comes to rest on a line worth showing.
bool counts(StatementClass kind) {
    switch (kind) {
    case StatementClass::Command:
    case StatementClass::If:
    case StatementClass::While:
    case StatementClass::Break:
    case StatementClass::Comment:
    case StatementClass::EndOfFile: return true;
    default: return false;
    }
}

}  // namespace

// One classified line.
struct ScriptInterpreter::Line {
    StatementClass kind = StatementClass::EndOfFile;
    std::string text;        // the whole line, without its newline
    std::size_t start = 0;   // the statement: after leading blanks
    std::size_t wordEnd = 0; // behind a keyword
    // Holds the statement up to the line's end at first; checkSyntax() narrows it to the text
    // between the outer parentheses for an if or a while.
    std::string statement;   // the statement, or an if/while condition
};

// Everything that belongs to one open file. Nested scripts have their own levels, so blocks and
// loops cannot reach across files.
struct ScriptInterpreter::Level {
    system::UniqueFile file;
    std::string fullPath;
    std::string displayName;
    int lineNumber = 0;

    // Bytes read from the file and not yet taken into a line.
    std::string chunk;
    std::size_t chunkPosition = 0;
    // A line looked at but not yet executed, with what reading it gave.
    std::optional<Line> peeked;
    // Kept beside the peeked line so that a read error is given again to whoever consumes that
    // line.
    std::uint32_t peekError = 0;

    std::string dataLine;

    // One bit for each open block, the innermost lowest, 1 meaning its lines are passed over. A
    // false if gives 1; an if nested in it gives 2, its else 3, its endi 1 again, and the outer
    // else 0. The depth limit must not exceed 32, or outer bits would be shifted out.
    std::uint32_t ifMask = 0;
    std::uint32_t whileMask = 0;
    int ifDepth = 0;
    int whileDepth = 0;
    // The masks count ifs and whiles apart; this stack keeps their common order, so that an endi
    // cannot close a while opened after its if.
    std::vector<int> blockKinds;
    // Indexed by loop depth: where each open loop's while line stands in the recording, and its
    // line number in the file.
    std::array<std::size_t, kMaxScriptBlocks> loopStart{};
    std::array<int, kMaxScriptBlocks> loopStartLine{};

    int recordingState = kFromFile;
    // The lines of the outermost open loop; whole strings, since a line may
    // hold any byte. Positions below are indices into it.
    std::vector<std::string> recording;
    std::size_t replayPosition = 0;
    // Index in the recording of the line replayed last, which a nested while needs as its own loop
    // start.
    std::size_t statementStart = 0;

    bool echoed = false;
    bool commandFailed = false;
    // Set when the end was met with another error to report first; the next step then fails with
    // kEndOfFile, on which ScriptConsole closes the file.
    bool endPending = false;

    bool passedOver() const { return ifMask != 0 || whileMask != 0; }
};

ScriptInterpreter::ScriptInterpreter(std::unique_ptr<ScriptCommands> commands)
    : commands_(std::move(commands)) {}

ScriptInterpreter::~ScriptInterpreter() = default;

// ---- reading ---------------------------------------------------------------

std::uint32_t ScriptInterpreter::readFileLine(Level& level, std::string& line) {
    line.clear();
    bool tooLong = false;
    for (;;) {
        // The chunk is used up. A line may span several chunks, so the part already gathered in
        // line stays and reading goes on.
        if (level.chunkPosition == level.chunk.size()) {
            level.chunk.resize(kReadChunk);
            const std::size_t got = std::fread(level.chunk.data(), 1, kReadChunk, level.file.get());
            level.chunk.resize(got);
            level.chunkPosition = 0;
            if (got == 0) {
                if (std::ferror(level.file.get())) return kCannotRead;
                if (tooLong) return kLineTooLong;
                // A last line without a newline still runs.
                return line.empty() ? kEndOfFile : 0;
            }
        }
        const std::string_view rest = std::string_view(level.chunk).substr(level.chunkPosition);
        const std::size_t newline = rest.find('\n');
        const std::string_view part = rest.substr(0, newline);
        if (!tooLong) {
            // One byte over the limit is let through when the newline is in sight, since it may be
            // the carriage return removed below; the length is checked again after that. An
            // overlong line is still read to its newline, so the next read starts on a fresh line.
            if (line.size() + part.size() > kMaxScriptLine + (newline == std::string_view::npos ? 0 : 1)) {
                tooLong = true;
            } else {
                line.append(part);
            }
        }
        if (newline == std::string_view::npos) {
            level.chunkPosition = level.chunk.size();
            continue;
        }
        level.chunkPosition += newline + 1;
        // A carriage return before the newline is part of the line ending.
        if (!tooLong && !line.empty() && line.back() == '\r') line.pop_back();
        if (tooLong || line.size() > kMaxScriptLine) return kLineTooLong;
        return 0;
    }
}

std::uint32_t ScriptInterpreter::readLine(Level& level, std::string& line) {
    if (level.recordingState == kReplaying) {
        if (level.replayPosition < level.recording.size()) {
            level.statementStart = level.replayPosition;
            line = level.recording[level.replayPosition++];
            return 0;
        }
        // The recording is used up: the loop body goes on in the file.
        level.recordingState = kRecording;
    }
    return readFileLine(level, line);
}

// Reads and sorts one line. With consume false the result is kept, and the next call returns it
// without reading. The end of the file comes back as a kind with error 0, so a nonzero error means
// the line could not be read or was too long.
std::uint32_t ScriptInterpreter::classify(Level& level, bool consume, Line& out) {
    if (level.peeked) {
        const std::uint32_t error = level.peekError;
        if (consume) {
            out = std::move(*level.peeked);
            level.peeked.reset();
        } else {
            out = *level.peeked;
        }
        return error;
    }
    out = Line{};
    std::uint32_t error = readLine(level, out.text);
    if (error == kEndOfFile) {
        out.kind = StatementClass::EndOfFile;
        error = 0;
    } else if (error == 0) {
        out.start = skipBlanks(out.text, 0);
        const std::string_view statement = std::string_view(out.text).substr(out.start);
        out.statement = std::string(statement);
        if (statement.empty()) {
            out.kind = StatementClass::Empty;
        } else if (statement.front() == ';') {
            out.kind = StatementClass::Comment;
        } else if (!isLetter(statement.front())) {
            out.kind = StatementClass::Command;
        } else {
            std::size_t end = 0;
            std::string word;
            // The whole run of letters must match, in any case: "IF(" is the keyword if, while
            // "iffy" is a command. For "  While (x)" start is 2 and wordEnd is 7.
            while (end < statement.size() && isLetter(statement[end])) {
                word += static_cast<char>(std::tolower(static_cast<unsigned char>(statement[end])));
                ++end;
            }
            out.kind = StatementClass::Command;
            for (const Keyword& keyword : kScriptKeywordTable) {
                if (keyword.word == word) {
                    out.kind = keyword.kind;
                    out.wordEnd = out.start + end;
                }
            }
        }
    }
    if (!consume) {
        // The line waits for the statement that executes it, so a file or a
        // replay is read exactly once per line.
        level.peeked = out;
        level.peekError = error;
    }
    return error;
}

std::uint32_t ScriptInterpreter::peek(Level& level, Line& out) {
    return classify(level, false, out);
}

// ---- executing -------------------------------------------------------------

bool ScriptInterpreter::interpreterError(Level& level, std::uint32_t number) {
    ERR_SetErrMsg(static_cast<int>(number), level.displayName.c_str(),
                  static_cast<std::uint32_t>(level.lineNumber));
    level.commandFailed = false;
    return false;
}

void ScriptInterpreter::echo(Level& level, const std::string& text) {
    scriptOutput().print(text + "\n");
    level.echoed = true;
}

bool ScriptInterpreter::checkSyntax(Level& level, Line& line) {
    const std::string_view text = line.text;
    switch (line.kind) {
    case StatementClass::If:
    case StatementClass::While: {
        std::size_t at = skipBlanks(text, line.wordEnd);
        if (at == text.size() || text[at] != '(') return interpreterError(level, kIllegal);
        // Counts the parentheses nested inside the outer pair. In "if ((a) == 1) ; note" the first
        // closing one brings the count from 1 to 0, the second ends the search, and the condition
        // is "(a) == 1".
        int open = 0;
        const std::size_t first = at + 1;
        for (++at; at < text.size(); ++at) {
            if (text[at] == '(') {
                ++open;
            } else if (text[at] == ')') {
                if (open == 0) break;
                --open;
            }
        }
        if (at == text.size()) return interpreterError(level, kIllegal);
        line.statement = std::string(text.substr(first, at - first));
        if (!onlyCommentFollows(text, at + 1)) return interpreterError(level, kIllegal);
        return true;
    }
    case StatementClass::Else:
    case StatementClass::EndIf:
    case StatementClass::Break:
    case StatementClass::EndWhile:
        if (!onlyCommentFollows(text, line.wordEnd)) return interpreterError(level, kIllegal);
        return true;
    default: return true;
    }
}

// Must run before act(), which changes whileDepth, and for passed-over lines too, since a later
// pass may take the other branch and needs them in the recording.
bool ScriptInterpreter::keepLoopBooks(Level& level, const Line& line) {
    if (line.kind == StatementClass::While) {
        if (level.whileDepth >= kMaxScriptBlocks) return interpreterError(level, kNestTooDeep);
        if (level.recordingState == kFromFile) {
            level.recordingState = kRecording;
            level.recording.clear();
            level.replayPosition = 0;
        }
        const auto index = static_cast<std::size_t>(level.whileDepth);
        // While recording, the while line is pushed just below, so the present size is the index
        // it will get. In a replay it is already there, at statementStart.
        level.loopStart[index] =
            level.recordingState == kRecording ? level.recording.size() : level.statementStart;
        level.loopStartLine[index] = level.lineNumber;
    }
    if (level.recordingState == kRecording && line.kind != StatementClass::EndOfFile) {
        level.recording.push_back(line.text);
    }
    return true;
}

bool ScriptInterpreter::act(Level& level, const Line& line, bool passedOver) {
    switch (line.kind) {
    case StatementClass::Command: {
        // Only commands, comments and breaks can be skipped outright; block keywords in a
        // passed-over part still have to open and close their blocks.
        if (passedOver) return true;
        echo(level, line.text);
        // A leading "%" marks an assignment; front() is valid because an empty statement was
        // classified as Empty, not as Command.
        const int result = line.statement.front() == '%'
                               ? commands_->assign(line.statement.c_str())
                               : commands_->runCommand(line.statement.c_str());
        if (result == 1) return true;
        level.commandFailed = true;
        return false;
    }
    case StatementClass::If:
    case StatementClass::While: {
        const bool isIf = line.kind == StatementClass::If;
        if (isIf && level.ifDepth >= kMaxScriptBlocks) return interpreterError(level, kNestTooDeep);
        std::uint32_t& mask = isIf ? level.ifMask : level.whileMask;
        level.blockKinds.push_back(isIf ? kIfBlock : kWhileBlock);
        ++(isIf ? level.ifDepth : level.whileDepth);
        // The new block starts with a 0 bit. Inside a passed-over part the outer bits stay set, so
        // the block is skipped without its condition being evaluated.
        mask <<= 1;
        if (passedOver) return true;
        echo(level, line.text);
        std::uint32_t value = 0;
        if (commands_->evaluate(line.statement.c_str(), &value) != 1) {
            // A condition that fails to evaluate counts as false, so the block's lines do not run.
            mask |= 1;
            level.commandFailed = true;
            return false;
        }
        if (value == 0) mask |= 1;
        return true;
    }
    case StatementClass::Else:
        if (level.blockKinds.empty() || level.blockKinds.back() != kIfBlock) {
            return interpreterError(level, kIllegal);
        }
        level.ifMask ^= 1;
        return true;
    case StatementClass::EndIf:
        if (level.ifDepth == 0) return interpreterError(level, kIllegalEndIf);
        if (level.blockKinds.back() != kIfBlock) return interpreterError(level, kIllegal);
        level.blockKinds.pop_back();
        --level.ifDepth;
        level.ifMask >>= 1;
        return true;
    case StatementClass::Break:
        if (passedOver) return true;
        echo(level, line.text);
        if (level.whileDepth == 0) return interpreterError(level, kIllegalBreak);
        // The rest of the loop is now passed over, and its endw, finding itself passed over, ends
        // the loop instead of repeating it.
        level.whileMask |= 1;
        return true;
    case StatementClass::EndWhile: {
        if (level.whileDepth == 0) return interpreterError(level, kIllegalEndWhile);
        if (level.blockKinds.back() != kWhileBlock) return interpreterError(level, kIllegal);
        level.blockKinds.pop_back();
        --level.whileDepth;
        level.whileMask >>= 1;
        // Passed over here means that the condition was false, a break was met, or an enclosing
        // block does not apply. Once the outermost loop is done, reading returns to the file
        // alone.
        if (passedOver) {
            // The loop has ended.
            if (level.whileDepth == 0) {
                level.recordingState = kFromFile;
            } else if (level.recordingState == kReplaying &&
                       level.replayPosition >= level.recording.size()) {
                level.recordingState = kRecording;
            }
            return true;
        }
        const auto index = static_cast<std::size_t>(level.whileDepth);
        level.recordingState = kReplaying;
        level.replayPosition = level.loopStart[index];
        level.lineNumber = level.loopStartLine[index] - 1;
        return true;
    }
    case StatementClass::Comment:
        if (!passedOver) echo(level, line.text);
        return true;
    case StatementClass::Empty: return true;
    // Reaching the end is a failure in any case; an unclosed block is named in preference to the
    // plain end.
    case StatementClass::EndOfFile:
        level.echoed = true;
        if (level.ifDepth > 0) return interpreterError(level, kMissingEndIf);
        if (level.whileDepth > 0) return interpreterError(level, kMissingEndWhile);
        return interpreterError(level, kEndOfFile);
    }
    return true;
}

bool ScriptInterpreter::execute(Level& level, bool passedOver) {
    Line line;
    if (const std::uint32_t error = classify(level, true, line)) {
        return interpreterError(level, error);
    }
    if (!checkSyntax(level, line)) return false;
    if (!keepLoopBooks(level, line)) return false;
    return act(level, line, passedOver);
}

// ---- entry points ----------------------------------------------------------

int ScriptInterpreter::open(const char* fileName) {
    if (levels_.size() >= static_cast<std::size_t>(kMaxScriptFiles)) {
        ERR_SetErrMsg(static_cast<int>(kTooManyFiles), static_cast<std::uint32_t>(kMaxScriptFiles));
        return 0;
    }
    // Bound before the level counts, so a library without the command
    // interpreter leaves everything as it was.
    commands_->bind();
    const std::string given = fileName ? fileName : "";
    std::error_code error;
    const std::filesystem::path full = std::filesystem::absolute(given, error);
    if (given.empty() || error || full.native().size() > kMaxScriptLine) {
        ERR_SetErrMsg(static_cast<int>(kCannotFind), given.c_str());
        return 0;
    }
    auto level = std::make_shared<Level>();
    level->fullPath = full.lexically_normal().string();
    level->displayName = full.filename().string();
    // A FIFO or device named as a script would hold the run up until
    // someone wrote to it.
    std::string reason;
    level->file.reset(system::openRegularStream(level->fullPath, reason));
    if (!level->file) {
        // Read before any other call can change errno, which still tells a missing file or a
        // directory from one that cannot be read.
        if (errno == ENOENT || errno == EISDIR) {
            ERR_SetErrMsg(static_cast<int>(kCannotFind), level->displayName.c_str());
        } else {
            ERR_SetErrMsg(static_cast<int>(kCannotRead), (level->displayName + ": " + reason).c_str());
        }
        return 0;
    }
    level->lineNumber = 1;
    levels_.push_back(std::move(level));
    Level& opened = top();
    Line next;
    // Moves to the first line that is not empty, so that current() names it: behind two empty
    // lines the number is 3. A read error met here stays with the peeked line and is reported by
    // the first step.
    while (peek(opened, next) == 0 && next.kind == StatementClass::Empty) {
        execute(opened, false);
        ++opened.lineNumber;
    }
    return 1;
}

int ScriptInterpreter::step() {
    if (levels_.empty()) {
        ERR_SetErrMsg(static_cast<std::int32_t>(kNoScript));
        return 0;
    }
    if (top().endPending) {
        top().endPending = false;
        ERR_SetErrMsg(static_cast<std::int32_t>(kEndOfFile));
        return 0;
    }
    std::optional<ErrorSnapshot> remembered;
    int counted = 0;
    for (;;) {
        // Holds the level for the length of the statement: a command may close its own script,
        // which takes the level off the stack while execute() is still using it.
        const std::shared_ptr<Level> running = levels_.back();
        Level& level = *running;
        const std::size_t filesBefore = levels_.size();
        Line next;
        if (const std::uint32_t error = peek(level, next)) {
            // An earlier failure is reported first; the unreadable line stays peeked, so the next
            // step meets its error.
            if (remembered) break;
            level.endPending = true;
            level.peeked.reset();
            interpreterError(level, error);
            return 0;
        }
        const bool passedOver = level.passedOver();
        const bool endOfFile = next.kind == StatementClass::EndOfFile;
        // The second counting statement stays peeked and is the first one of the next step.
        if (!passedOver && counts(next.kind) && ++counted == 2) break;
        level.echoed = false;
        const bool succeeded = execute(level, passedOver);
        if (std::find(levels_.begin(), levels_.end(), running) == levels_.end()) {
            // The statement closed its own script: nothing more happens in
            // it, and an enclosing one goes on; a failure still counts.
            if (!succeeded) remembered = ErrorSnapshot::capture();
            if (levels_.empty()) break;
            // No line is added here: the enclosing file's number was moved on when its statement
            // opened the nested script.
            continue;
        }
        if (!succeeded) {
            if (endOfFile) {
                if (remembered) break;
                // An unclosed block was reported, so the plain end has to follow in a step of its
                // own.
                if (coreFunctions().ERR_GetErrID() != kEndOfFile) level.endPending = true;
                return 0;
            }
            if (!passedOver && level.commandFailed) {
                // A failed command does not end the step; the last failure counts.
                remembered = ErrorSnapshot::capture();
                // getData() clears echoed, so the line of a command that took data and then failed
                // is printed again below that data.
                if (!level.echoed) echo(level, next.text);
            } else if (!passedOver) {
                // The interpreter's own error ends the step behind its line.
                if (!remembered) {
                    remembered = ErrorSnapshot::capture();
                    if (!level.echoed) echo(level, next.text);
                }
                // The faulty line is already consumed, so the number moves past it and the empty
                // lines behind it, and the next step starts on the following statement.
                ++level.lineNumber;
                Line empty;
                while (peek(level, empty) == 0 && empty.kind == StatementClass::Empty) {
                    execute(level, false);
                    ++level.lineNumber;
                }
                break;
            }
        }
        if (levels_.empty()) break;
        if (levels_.size() == filesBefore) {
            ++top().lineNumber;
        } else if (levels_.size() == filesBefore + 1) {
            // The statement opened a nested script: its own file goes on
            // behind it once the nested one is closed.
            ++levels_[levels_.size() - 2]->lineNumber;
        }
    }
    if (remembered) {
        // Statements run after the failure may have changed the current error, so the remembered
        // one is put back.
        remembered->restore();
        return 0;
    }
    return 1;
}

// The path given out belongs to the level and must be copied before that script is closed.
int ScriptInterpreter::current(const char** fullPath, int* line) const {
    if (levels_.empty()) {
        ERR_SetErrMsg(static_cast<std::int32_t>(kNoScript));
        return 0;
    }
    const Level& level = *levels_.back();
    if (fullPath) *fullPath = level.fullPath.c_str();
    if (line) *line = level.lineNumber == 0 ? 1 : level.lineNumber;
    return 1;
}

// Hands the running command the script's next line as data, whatever it looks like: a keyword
// there is not acted on. The text stays valid until the next call for this level or until its
// script is closed.
int ScriptInterpreter::getData(const char** text) {
    if (levels_.empty()) {
        ERR_SetErrMsg(static_cast<std::int32_t>(kNoScript));
        return 0;
    }
    Level& level = top();
    for (;;) {
        level.echoed = false;
        Line line;
        std::uint32_t error = classify(level, true, line);
        if (error == 0 && line.kind == StatementClass::EndOfFile) error = kEndOfFile;
        if (error != 0) {
            interpreterError(level, error);
            return 0;
        }
        if (level.recordingState == kRecording) {
            // Data lines bypass keepLoopBooks(), so they are recorded here; otherwise a later pass
            // of the loop would take the following statement as data.
            level.recording.push_back(line.text);
        }
        const bool passedOver = level.passedOver();
        if (!passedOver) {
            level.dataLine = line.text;
            if (text) *text = level.dataLine.c_str();
            // The output shows the line without its leading blanks, while the caller gets it with
            // them.
            scriptOutput().print(line.statement + "\n");
        }
        ++level.lineNumber;
        if (!passedOver) return 1;
    }
}

void ScriptInterpreter::close() {
    // The file closes with its level, which lives on until the statement ends if step() is still
    // holding it.
    if (!levels_.empty()) levels_.pop_back();
}

// Gives 1 while another script can still be opened, and 0 once the limit is reached.
int ScriptInterpreter::depth(int* depth) const {
    const int open = static_cast<int>(levels_.size());
    if (depth) *depth = open;
    return open < kMaxScriptFiles ? 1 : 0;
}

}  // namespace qel::host
