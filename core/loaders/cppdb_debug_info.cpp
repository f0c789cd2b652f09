// The library's database access: the one debugging-information database
// through its writer and reader exports.
#include "core/loaders/debug_info_access.h"

#include "core/api/cppdb.h"
#include "core/cppdb/cppdb_in_memory.h"
#include "core/cppdb/debug_info_module.h"
#include "core/loaders/load_target.h"
#include "core/loaders/unit_name_match.h"
#include "core/symbols/dos_path.h"

#include <string>
#include <unordered_set>
#include <vector>

namespace qel::core::loaders {
namespace {


// Asks one of the database's unit questions that answer through outputs.
template <class Ask>
std::optional<CompUnit> unit(Ask ask) {
    CompUnit found;
    if (!ask(&found.id, &found.name)) return std::nullopt;
    return found;
}

class CppDbDebugInfo final : public DebugInfoAccess {
    // A function record of the on-demand database lives in a unit image that
    // a later query may replace, so the names handed out are copies, kept
    // until the next load.
    std::unordered_set<std::string> names_;
    // The loaded units' names, for a unit named by a trailing part of its
    // path; listed once the load has made them all, so that no look-up moves
    // the database's own unit enumeration.
    std::vector<UnitName> units_;

    void listUnits() {
        units_.clear();
        CompUnit u;
        for (bool more = RefDebugInfo::GetFirstCompUnit(&u.id, &u.name); more;
             more = RefDebugInfo::GetNextCompUnit(&u.id, &u.name))
            units_.push_back(UnitName{u.id, u.name ? u.name : ""});
    }

    std::optional<FunctionSpan> span(const CVFunction* function) {
        if (!function) return std::nullopt;
        const char* name = names_.emplace(function->GetName() ? function->GetName() : "").first->c_str();
        return FunctionSpan{name, function->GetLowAddr(), function->GetHighAddr()};
    }

public:
    void configure(const DatabaseSettings& settings) override {
        LoadDebugInfo::SetFormatType(settings.formatType);
        LoadDebugInfo::SetCrossType(settings.crossType);
        LoadDebugInfo::IsOnDemand(settings.onDemand ? 1 : 0);
        LoadDebugInfo::OnDemandTempDir(settings.tempDir.c_str());
        LoadDebugInfo::VqName(settings.productName.c_str());
    }
    void init() override {
        names_.clear();
        units_.clear();
        LoadDebugInfo::Init();
    }
    void clear() override {
        names_.clear();
        units_.clear();
        LoadDebugInfo::Clear();
    }
    void endAllScopes() override {
        LoadDebugInfo::EndAllScopes();
        listUnits();
    }
    void beginLoad() override {
        if (auto* db = dynamic_cast<CCppDBInMemory*>(qel::core::cppdb::database())) db->beginRecordLoad();
    }
    void endLoad() override {
        if (auto* db = dynamic_cast<CCppDBInMemory*>(qel::core::cppdb::database())) db->endRecordLoad();
    }
    std::optional<std::string> storageFailure() override {
        std::string failure = qel::core::cppdb::debugInfoModule().storageFailure();
        if (failure.empty()) return std::nullopt;
        return failure;
    }

    std::optional<CompUnit> addrToCompUnit(std::uint32_t address) override {
        return unit([&](std::uint32_t* id, const char** name) {
            return RefDebugInfo::Addr2CompUnit(address, id, name);
        });
    }
    std::optional<std::uint32_t> compUnitId(const char* name) override {
        // Unit names are stored in the stored path form; the user may type
        // the native one.
        std::uint32_t id = 0;
        if (!name) return std::nullopt;
        if (RefDebugInfo::Name2CompUnitID(name, &id)) return id;
        if (RefDebugInfo::Name2CompUnitID(qel::core::convertPathToDos(name).c_str(), &id)) return id;
        // A name several units end with chooses none of them.
        const UnitMatch match = matchUnitName(units_, name);
        if (match.id) return match.id;
        return std::nullopt;
    }
    std::optional<CompUnit> firstCompUnit() override {
        return unit(RefDebugInfo::GetFirstCompUnit);
    }
    std::optional<CompUnit> nextCompUnit() override {
        return unit(RefDebugInfo::GetNextCompUnit);
    }
    const char* firstSrcName(std::uint32_t unitId) override {
        const char* name = nullptr;
        return RefDebugInfo::GetFirstSrcName(unitId, &name) ? name : nullptr;
    }
    const char* nextSrcName() override {
        const char* name = nullptr;
        return RefDebugInfo::GetNextSrcName(&name) ? name : nullptr;
    }
    std::optional<std::uint32_t> firstFunc(std::uint32_t unitId) override {
        std::uint32_t id = 0;
        if (!RefDebugInfo::GetFirstFunc(unitId, &id)) return std::nullopt;
        return id;
    }
    std::optional<std::uint32_t> nextFunc() override {
        std::uint32_t id = 0;
        if (!RefDebugInfo::GetNextFunc(&id)) return std::nullopt;
        return id;
    }
    std::optional<FunctionSpan> function(std::uint32_t id) override {
        return span(RefDebugInfo::ID2Func(id));
    }
    std::optional<FunctionSpan> addrToFunc(std::uint32_t address) override {
        return span(RefDebugInfo::Addr2Func(address));
    }
    std::optional<FunctionSpan> funcByName(const char* name) override {
        return span(RefDebugInfo::Name2Func(name));
    }
    std::optional<FunctionSpan> funcByName(const char* name, FunctionScope scope) override {
        return span(RefDebugInfo::Name2Func(name, static_cast<eScope>(scope)));
    }
    std::optional<FunctionSpan> funcInUnit(const char* name, std::uint32_t unitId) override {
        return span(RefDebugInfo::Name2Func(name, unitId));
    }
    // The frame chosen with up and down belongs to the expression evaluator,
    // which is not part of the library yet: the program counter's scope it is.
    void selectCurrentScope() override {
        std::uint32_t pc = 0;
        if (loadTarget().programCounter(pc)) RefDebugInfo::SetCurrentScope(pc);
    }
};

std::unique_ptr<DebugInfoAccess>& debugInfoSlot() {
    static std::unique_ptr<DebugInfoAccess> access = std::make_unique<CppDbDebugInfo>();
    return access;
}

}  // namespace

DebugInfoAccess& debugInfo() { return *debugInfoSlot(); }

std::unique_ptr<DebugInfoAccess> replaceDebugInfo(std::unique_ptr<DebugInfoAccess> access) {
    if (!access) access = std::make_unique<CppDbDebugInfo>();
    debugInfoSlot().swap(access);
    return access;
}

}  // namespace qel::core::loaders
