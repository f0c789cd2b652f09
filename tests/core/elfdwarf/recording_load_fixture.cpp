/*
 * Copies what a load hands to the debug database, and how often it reports progress, into plain
 * records for tests to read. installRecording puts a database into the module that forwards to the
 * in-memory one and notes the outcome; openProgress hands out a reporter that counts in its
 * RecordingServices. Both hold references, so the record and the services must outlive them.
 */
#include "recording_load.h"

#include "core/cppdb/cppdb_in_memory.h"
#include "core/cppdb/debug_info_module.h"

namespace qel::test {

namespace {

class RecordingProgress : public core::loaders::ReaderProgress {
public:
    explicit RecordingProgress(RecordingServices& owner) : owner_(owner) {}
    bool update(std::uint64_t) override {
        ++owner_.updates;
        // With cancelAtUpdate 3, updates 1 and 2 return true, and the third and later ones false.
        // The count lives in the owner, so it runs on across dialogs.
        return owner_.cancelAtUpdate == 0 || owner_.updates < owner_.cancelAtUpdate;
    }

private:
    RecordingServices& owner_;
};

class RecordingCppDB final : public CCppDBInMemory {
public:
    explicit RecordingCppDB(RecordingDatabase& record) : record_(record) {}

    CVFileScope* AddFileScope(const char* name, std::uint32_t low, std::uint32_t high,
                              std::uint32_t unitId) override {
        CVFileScope* scope = CCppDBInMemory::AddFileScope(name, low, high, unitId);
        if (scope) {
            record_.files.push_back({name, low, high, unitId, {}});
            // Set rather than incremented: a file scope restarts the depth even if earlier scopes
            // were left open.
            record_.open = 1;
        }
        return scope;
    }
    CVLocalScope* AddSubScope(std::uint32_t low, std::uint32_t high) override {
        CVLocalScope* scope = CCppDBInMemory::AddSubScope(low, high);
        if (scope) {
            // Stored before the increment, so a scope directly inside the file gets depth 1 and
            // one nested in it 2.
            record_.subScopes.push_back({low, high, record_.open});
            ++record_.open;
        }
        return scope;
    }
    CVLocalScope* AddSubLocalScope(const char* name, std::uint32_t low, std::uint32_t high) override {
        CVLocalScope* scope = CCppDBInMemory::AddSubLocalScope(name, low, high);
        // Deepens later scopes without being listed in subScopes itself.
        if (scope) ++record_.open;
        return scope;
    }
    void EndScope() override {
        // The depth is unsigned, so decrementing at 0 would wrap round.
        if (record_.open == 0) ++record_.endsWithoutScope;
        else --record_.open;
        CCppDBInMemory::EndScope();
    }
    bool AddSrcName(std::uint32_t unitId, const char* name) override {
        if (!CCppDBInMemory::AddSrcName(unitId, name)) return false;
        for (auto& f : record_.files)
            if (f.unitId == unitId) f.sources.emplace_back(name);
        return true;
    }
    bool AddType(const char* name, CVType* type, std::uint32_t id, eScope scope) override {
        if (!CCppDBInMemory::AddType(name, type, id, scope)) return false;
        if (id < 2) record_.builtins[id] = name;
        return true;
    }
    using CCppDBInMemory::AddType;

private:
    RecordingDatabase& record_;
};

}  // namespace

void installRecording(RecordingDatabase& record) {
    auto& module = core::cppdb::debugInfoModule();
    module.clear();
    // The record is not emptied here, so reusing one appends to its lists.
    module.database = std::make_unique<RecordingCppDB>(record);
}

std::unique_ptr<core::loaders::ReaderProgress> RecordingServices::openProgress(std::uint64_t, std::string_view,
                                                                               std::string_view text) {
    progressTexts.emplace_back(text);
    return std::make_unique<RecordingProgress>(*this);
}

}  // namespace qel::test
