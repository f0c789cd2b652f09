// What a load and the LOAD_ queries ask of the debugging-information
// database and of the evaluator's scope selection. One object, replaceable;
// texts handed out belong to the database and stay valid until the next load.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace qel::core::loaders {

struct DatabaseSettings {
    std::int32_t formatType = -1;
    std::int32_t crossType = -1;
    bool onDemand = false;
    std::string tempDir;
    std::string productName;
};

struct CompUnit {
    std::uint32_t id = 0;
    const char* name = nullptr;
};

// A function as the queries see it: its name and inclusive address range.
struct FunctionSpan {
    const char* name = nullptr;
    std::uint32_t low = 1;
    std::uint32_t high = 0;
};

// Where a function name is looked up.
enum class FunctionScope : std::int32_t { Global = 1, File = 2, Local = 3 };

class DebugInfoAccess {
public:
    virtual ~DebugInfoAccess() = default;

    // Kept for the next init(), which makes a fresh database with them.
    virtual void configure(const DatabaseSettings& settings) = 0;
    virtual void init() = 0;
    virtual void clear() = 0;
    virtual void endAllScopes() = 0;
    // Bracket a load's reading and finishing: the database may keep what the
    // readers make meanwhile in storage of its own, released in one step.
    virtual void beginLoad() {}
    virtual void endLoad() {}
    // Why the database could not keep what was loaded (its unit folder or a
    // unit file could not be written): path and reason; nothing while all is
    // well.
    virtual std::optional<std::string> storageFailure() { return std::nullopt; }

    virtual std::optional<CompUnit> addrToCompUnit(std::uint32_t address) = 0;
    virtual std::optional<std::uint32_t> compUnitId(const char* name) = 0;
    // The database keeps one position per enumeration.
    virtual std::optional<CompUnit> firstCompUnit() = 0;
    virtual std::optional<CompUnit> nextCompUnit() = 0;
    virtual const char* firstSrcName(std::uint32_t unitId) = 0;
    virtual const char* nextSrcName() = 0;
    virtual std::optional<std::uint32_t> firstFunc(std::uint32_t unitId) = 0;
    virtual std::optional<std::uint32_t> nextFunc() = 0;
    virtual std::optional<FunctionSpan> function(std::uint32_t id) = 0;

    virtual std::optional<FunctionSpan> addrToFunc(std::uint32_t address) = 0;
    // From the current scope outward.
    virtual std::optional<FunctionSpan> funcByName(const char* name) = 0;
    virtual std::optional<FunctionSpan> funcByName(const char* name, FunctionScope scope) = 0;
    virtual std::optional<FunctionSpan> funcInUnit(const char* name, std::uint32_t unitId) = 0;

    // Makes the scope of the frame the person chose (up/down), else of the
    // program counter, the current scope of name look-ups.
    virtual void selectCurrentScope() = 0;
};

DebugInfoAccess& debugInfo();
// Puts another database in place and gives the previous one back.
std::unique_ptr<DebugInfoAccess> replaceDebugInfo(std::unique_ptr<DebugInfoAccess> access);

}  // namespace qel::core::loaders
