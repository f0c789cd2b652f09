// The library's database access until the in-memory database is wired to the
// load path: it holds no units and no functions, so every query that needs
// one answers "not found" with its own error number.
#include "core/loaders/debug_info_access.h"

namespace qel::core::loaders {
namespace {

// The first and next calls all return an empty result, so the class needs no cursor and a walk
// over units, sources or functions ends at its first step.
class EmptyDebugInfo final : public DebugInfoAccess {
public:
    void configure(const DatabaseSettings& settings) override { settings_ = settings; }
    void init() override {}
    void clear() override {}
    void endAllScopes() override {}
    std::optional<CompUnit> addrToCompUnit(std::uint32_t) override { return std::nullopt; }
    std::optional<std::uint32_t> compUnitId(const char*) override { return std::nullopt; }
    std::optional<CompUnit> firstCompUnit() override { return std::nullopt; }
    std::optional<CompUnit> nextCompUnit() override { return std::nullopt; }
    const char* firstSrcName(std::uint32_t) override { return nullptr; }
    const char* nextSrcName() override { return nullptr; }
    std::optional<std::uint32_t> firstFunc(std::uint32_t) override { return std::nullopt; }
    std::optional<std::uint32_t> nextFunc() override { return std::nullopt; }
    std::optional<FunctionSpan> function(std::uint32_t) override { return std::nullopt; }
    std::optional<FunctionSpan> addrToFunc(std::uint32_t) override { return std::nullopt; }
    std::optional<FunctionSpan> funcByName(const char*) override { return std::nullopt; }
    std::optional<FunctionSpan> funcByName(const char*, FunctionScope) override {
        return std::nullopt;
    }
    std::optional<FunctionSpan> funcInUnit(const char*, std::uint32_t) override {
        return std::nullopt;
    }
    void selectCurrentScope() override {}

private:
    DatabaseSettings settings_;
};

// The function-local static is built on the first call, so code running during static
// initialization already finds an object here. The pointer is never null: it starts with an
// EmptyDebugInfo, and replaceDebugInfo swaps in only non-null pointers.
std::unique_ptr<DebugInfoAccess>& slot() {
    static std::unique_ptr<DebugInfoAccess> access = std::make_unique<EmptyDebugInfo>();
    return access;
}

}  // namespace

// The reference is to the object installed now. After replaceDebugInfo it still names the old
// object, which lives only as long as the pointer returned there.
DebugInfoAccess& debugInfo() { return *slot(); }

std::unique_ptr<DebugInfoAccess> replaceDebugInfo(std::unique_ptr<DebugInfoAccess> access) {
    // Null puts the empty access back, which keeps the dereference in debugInfo() valid.
    if (!access) access = std::make_unique<EmptyDebugInfo>();
    // After the swap `access` owns the former object, and the caller decides how long it lives.
    slot().swap(access);
    return access;
}

}  // namespace qel::core::loaders
