#include "core/loaders/load_pipeline.h"

#include <new>

#include "core/api/env.h"
#include "core/api/evt.h"
#include "core/api/srcinfo.h"
#include "core/loaders/debug_info_access.h"
#include "core/loaders/downloading_image.h"
#include "core/loaders/load_cancel_flag.h"
#include "core/loaders/load_dispatch.h"
#include "core/loaders/load_error.h"
#include "core/loaders/load_target.h"
#include "core/symbols/srcline.h"
#include "core/symbols/symtab.h"
#include "core/target/error_state.h"
#include "platform/system/regular_file.h"
#include "platform/window/target_turn.h"

namespace qel::core::loaders {
namespace {

void raise(std::int32_t number) { errorState().raise(static_cast<std::uint32_t>(number)); }
void raise(std::int32_t number, std::string_view text) {
    errorState().raise(static_cast<std::uint32_t>(number), text);
}

// The notice the host reads back after a load; kinds without one record nothing.
void noteLoadFile(const std::string& path, LoadKind kind) {
    switch (kind) {
        case LoadKind::Module: EVT_SetLoadfile(path.c_str(), 0); break;
        case LoadKind::MemoryImage: EVT_SetLoadfile(path.c_str(), 1); break;
        case LoadKind::SymbolsOnly: EVT_SetLoadfile(path.c_str(), 2); break;
        default: break;
    }
}

// The file types whose readers fill the symbol tables and the database.
bool readsIntoTables(std::int32_t fileType) {
    return fileType == file_types::kElfDwarf2 || fileType == file_types::kIeee695 ||
           fileType == file_types::kAssemblerSet;
}

// At exit the library's objects are destroyed before its unload code runs;
// the marker, destroyed among them, tells that code the tables are gone.
// (When the library is unloaded explicitly its unload code runs first.)
bool tornDown = false;
struct TearDownMarker {
    ~TearDownMarker() { tornDown = true; }
} tearDownMarker;

// However the phase that took a STOP reported it (its reader's 1553, a
// refusal's 1552, a read broken off), a load that took one ends as stopped.
void reportStop() {
    if (loadCancelFlag().byStop()) raise(load_errors::kStopped);
}

}  // namespace

// A load in progress: the flag is set and the host hears nothing until the
// load ends. However the load is left, even by an exception, the flag is
// cleared and events flow again. The load's cancel state is its own from
// here to its end: a STOP taken by any phase is seen by all that follow.
class LoadPipeline::Session {
public:
    explicit Session(bool& loading) : loading_(loading) {
        loading_ = true;
        EVT_Happen(load_events::kLoadBegins);
        EVT_RequestMode(0);
    }
    ~Session() { end({}); }
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // Events on again, then the final events, then idle.
    void end(std::initializer_list<std::int32_t> events) {
        if (ended_) return;
        ended_ = true;
        EVT_RequestMode(1);
        for (std::int32_t code : events) EVT_Happen(code);
        loading_ = false;
    }

private:
    LoadCancelScope cancel_;
    bool& loading_;
    bool ended_ = false;
};

bool LoadPipeline::init() {
    if (!SRCLINE_Init() || !SYMTAB_Init()) {
        raise(load_errors::kNoMemory);
        return false;
    }
    debugInfo().init();
    return true;
}

void LoadPipeline::inval() {
    SRCLINE_Clear();
    SYMTAB_Clear();
    debugInfo().clear();
}

bool LoadPipeline::load(const LoadArguments& load) {
    // A load begun by a handler that a pump below other target work ran (a
    // client's call, a dropped file) would empty the tables the load under
    // way fills and clear its flags: refused before anything is touched.
    const win::TargetTurn turn;
    if (loading_ || !turn) {
        raise(load_errors::kReadFailed, kLoadUnderWay);
        return false;
    }
    if (!SRCINFO_Edit_IsNotExistedEditMode()) return false;
    // Refused before the load begins: a FIFO, a device or a folder named as
    // the program would hold the load up or give it nothing to read.
    if (std::string reason; !system::openRegularFile(load.path, reason)) {
        raise(load_errors::kCannotOpen, load.path);
        return false;
    }
    try {
        Session session(loading_);
        return loadInSession(session, load);
    } catch (const std::bad_alloc&) {
        raise(load_errors::kNoMemory);
    } catch (const std::exception& e) {
        raise(load_errors::kReadFailed, e.what());
    }
    return false;
}

bool LoadPipeline::loadInSession(Session& session, const LoadArguments& load) {
    if (load.kind != LoadKind::AdditionalData) {
        inval();
        debugInfo().configure({load.fileType, load.crossType, load.onDemand, load.tempDir,
                               load.productName});
        if (!init()) {
            session.end({});
            return false;
        }
        // An on-demand database without its unit folder can hold nothing.
        if (auto failure = debugInfo().storageFailure()) {
            raise(load_errors::kReadFailed, *failure);
            session.end({});
            return false;
        }
    }

    // From here every failure, thrown or returned, ends in the one clean-up.
    std::unique_ptr<DownloadImage> image;
    try {
        if (load.kind != LoadKind::SymbolsOnly) image = std::make_unique<DownloadingImage>();
        if (!readAndFinish(load, image)) {
            abort(session, image, load);
            return false;
        }
        // A STOP that came in the download's last wait is the load's too.
        if (loadCancelFlag().take()) {
            raise(static_cast<std::int32_t>(loadCancelFlag().loadError(true)));
            abort(session, image, load);
            return false;
        }
        image.reset();
        recordLoad(load);
    } catch (const CLoadError& e) {
        abort(session, image, load);
        raise(e.number(), e.text());
        reportStop();
        return false;
    } catch (const std::bad_alloc&) {
        abort(session, image, load);
        raise(load_errors::kNoMemory);
        reportStop();
        return false;
    } catch (const std::exception& e) {
        abort(session, image, load);
        raise(load_errors::kReadFailed, e.what());
        reportStop();
        return false;
    }
    session.end({load.kind == LoadKind::AdditionalData ? load_events::kMemoryWritten
                                                       : load_events::kProgramLoaded});
    return true;
}

// The target's breaks go off; a new program is remembered as the load file.
void LoadPipeline::recordLoad(const LoadArguments& load) {
    loadTarget().disableBreakpoints();
    if (load.kind == LoadKind::AdditionalData) return;
    SRCLINE_SetLoadFilePath(rememberLoadFile(load.path, load.kindAsGiven).c_str());
    SRCLINE_SetSearchPath(load.searchPath.c_str());
    noteLoadFile(load.path, load.kind);
}

namespace {
// However the reading ends, even by an exception, the bracket closes.
class LoadBracket {
public:
    LoadBracket() { debugInfo().beginLoad(); }
    ~LoadBracket() { debugInfo().endLoad(); }
    LoadBracket(const LoadBracket&) = delete;
    LoadBracket& operator=(const LoadBracket&) = delete;
};
}  // namespace

// False with the current error set (a reader's refusal is 1552).
bool LoadPipeline::readAndFinish(const LoadArguments& load, std::unique_ptr<DownloadImage>& image) {
    LoadBracket bracket;
    if (!LoadDispatch(load, image.get())) {
        raise(load_errors::kReadFailed, "");
        return false;
    }
    // Sorting and finishing fail only when their index arrays cannot be had.
    // The lines first: their sort holds them at full width, before the symbol
    // indexes exist.
    if (!SRCLINE_Finish() || !SYMTAB_SortAll()) {
        raise(load_errors::kNoMemory);
        return false;
    }
    debugInfo().endAllScopes();
    if (auto failure = debugInfo().storageFailure()) {
        raise(load_errors::kReadFailed, *failure);
        return false;
    }
    // A phase that took a cancel and read on (its box's result unchecked)
    // still ends the load before anything is downloaded.
    if (loadCancelFlag().take()) {
        raise(static_cast<std::int32_t>(loadCancelFlag().loadError(false)));
        return false;
    }
    return !image || image->Download();
}

void LoadPipeline::abort(Session& session, std::unique_ptr<DownloadImage>& image, const LoadArguments& load) {
    image.reset();
    reportStop();
    // Additional memory data from a memory image never touched the tables:
    // the program loaded before keeps its symbols, and only the memory may
    // have changed. A program file's reader adds to the kept tables as it
    // goes, so after its failure they hold half a file and are emptied.
    if (load.kind == LoadKind::AdditionalData && !readsIntoTables(load.fileType)) {
        session.end({load_events::kMemoryWritten});
        return;
    }
    const SavedErrorState saved(errorState());
    inval();
    init();
    saved.restore(errorState());
    // No program is loaded now, the one before included: the host, told so
    // by the final events, names none (its title, its reload check).
    EVT_SetLoadfile(nullptr, 0);
    session.end({load_events::kProgramLoaded, load_events::kMemoryWritten});
}

const std::string& LoadPipeline::rememberLoadFile(const std::string& path, std::int32_t kind) {
    loadFile_ = path;
    ENV_Write_LoadFile(loadFile_.c_str(), kind);
    return loadFile_;
}

void closeLoadLayer() {
    if (!tornDown) loadPipeline().inval();
}

LoadPipeline& loadPipeline() {
    static LoadPipeline pipeline;
    return pipeline;
}

}  // namespace qel::core::loaders
