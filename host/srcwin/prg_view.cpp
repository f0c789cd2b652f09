/*
 * Joins the toolkit-free program view model to the source view, the main frame, the profile and
 * the application by handing it a set of callbacks. Hints from the core arrive in OnUpdate, which
 * decides whether an open edit blocks them, runs the base view's update and then the model's
 * reaction. The model answers through the callbacks, mostly by changing the display mode or moving
 * the view. The order of the base update and the model's steps differs from hint to hint and
 * matters.
 */
#include "host/srcwin/prg_view.h"

#include "host/frame/app/vqb_core_app.h"
#include "host/frame/controls/vq_combo_box.h"
#include "host/frame/download/load_file.h"
#include "host/frame/mainframe/main_frame.h"
#include "host/frame/profile/profile_functions.h"
#include "host/frame/rundialogs/startup_symbol.h"
#include "host/frame/views/option_menu.h"
#include "host/srcwin/edit_request.h"
#include "host/srcwin/source_view_commands.h"
#include "platform/ui/ui_services.h"

CPrgView::CPrgView(QWidget* parent) : CSrcView(parent) {}

CPrgView::~CPrgView() = default;

// The model is built on first use. Most callbacks capture this view, so the model must not outlive
// it; the view holds it in a unique_ptr for that reason. The frame is looked up at each call and
// may be null.
qel::srcwin::ProgramViewModel& CPrgView::Program() {
    // Made again whenever the view's model is (a test's core).
    if (!program_ || programOf_ != &Model()) {
        qel::srcwin::ProgramViewPorts ports;
        ports.setDispMode = [this](std::int32_t mode) { SetDispMode(mode); };
        ports.viewPC = [this] { OnOptionViewPC(); };
        ports.chgViewSource = [this](const char* file, std::int32_t top) {
            return std::int32_t(ChgViewSource(file, top));
        };
        ports.chgViewAddr = [this](std::uint32_t address) {
            return std::int32_t(ChgViewAddr(address));
        };
        ports.keepDispMode = [] {
            return std::int32_t(AfxGetProfileInt("Program", "KEEP_DISPMODE", 0, nullptr));
        };
        ports.startupSymbol = [this] { return qel::host::readStartupSymbol(Core()); };
        ports.profileInt = [](const char* section, const char* key, std::int32_t fallback) {
            return std::int32_t(AfxGetProfileInt(section, key, fallback, nullptr));
        };
        ports.profileString = [](const char* section, const char* key) {
            return AfxGetProfileString(section, key, "");
        };
        ports.setTitleFile = [this](const std::string& file) {
            if (auto* frame = mainFrame()) frame->SetTitleFile(QString::fromLocal8Bit(file.c_str()));
        };
        ports.setRunState = [this](int running) {
            if (auto* frame = mainFrame()) frame->SetStatusRunState(running);
        };
        ports.passMainFrame = [this] {
            const auto& core = Core();
            if (core.SRCINFO_SetMainFrame) core.SRCINFO_SetMainFrame(vqbApp().GetMainWindow());
        };
        ports.activateMain = [this] {
            if (auto* frame = mainFrame()) {
                frame->activateWindow();
                frame->raise();
            }
        };
        ports.addRecent = [](const std::string& file, std::int32_t mode) {
            vqbApp().RecentDownloads().Add(file.c_str(), mode);
        };
        ports.clearComboLists = [] { CVqComboBox::ClearList(); };
        ports.askReload = [](const std::string& path) {
            return qel::ui::uiServices().messageBox(path + " was updated.\nReload this file?",
                                                    vqbApp().ApplicationName(), qel::ui::Buttons::YesNo,
                                                    qel::ui::Icon::Question) == qel::ui::Answer::Yes;
        };
        ports.autoLoad = [] { return std::int32_t(Utility::AutoLoad(1)); };
        ports.loadFile = [](const std::string& path, std::int32_t kind) {
            return std::int32_t(Utility::LoadFile(path.c_str(), kind));
        };
        ports.takeEditRequest = [] {
            vqbApp().ReadEditRequest();
            return vqbApp().Options().editRequest == 1;
        };
        // File and line are used before they are cleared, and the write comes last so that it
        // works on the cleared request.
        ports.openEditFile = [] {
            auto& options = vqbApp().Options();
            qel::srcwin::OpenEditFile(options.editFile, options.editLine);
            options.editRequest = 0;
            options.editFile.clear();
            vqbApp().WriteEditRequest();
        };
        ports.handOverLoadFile = [] { return vqbApp().HandOver().loadFile; };
        ports.answerHandOver = [](qel::host::HandOverReply reply) { vqbApp().AnswerHandOver(reply); };
        // The address of the source model is the key of the cache: the next call compares it and
        // rebuilds the program model when it differs.
        programOf_ = &Model();
        program_ = std::make_unique<qel::srcwin::ProgramViewModel>(Core(), Model(), std::move(ports));
    }
    return *program_;
}

qel::host::CMainFrame* CPrgView::mainFrame() const {
    return qobject_cast<qel::host::CMainFrame*>(qel::host::mainWindowOf(this));
}

void CPrgView::SetLayout() { Program().WriteLayout(); }

// The chosen mode is recorded before the base class acts, so StopReaction can return to it even
// where the view ended up in another mode. Other commands leave it as it was.
void CPrgView::OnCommand(std::uint32_t id) {
    namespace cmd = qel::srcwin::cmd;
    if (id == cmd::kSourceMode) Program().menuMode = qel::srcwin::kSourceMode;
    else if (id == cmd::kMixMode) Program().menuMode = qel::srcwin::kMixMode;
    else if (id == cmd::kDisasmMode) Program().menuMode = qel::srcwin::kDisasmMode;
    CSrcView::OnCommand(id);
}

void CPrgView::OnInitialUpdate() {
    CSrcView::OnInitialUpdate();
    // The program window always opens in disassembly mode at the program
    // counter.
    SetDispMode(qel::srcwin::kDisasmMode);
    Program().menuMode = qel::srcwin::kDisasmMode;
    OnOptionViewPC();
}

// A mode change drops the selected address and tells the core which source file is current. At
// most 1023 characters are passed, and the string is a temporary whose pointer is valid just for
// this call.
void CPrgView::SetDispMode(long mode) {
    CSrcView::SetDispMode(mode);
    Model().selectedAddressValid = false;
    const auto& core = Core();
    if (core.LOAD_SetNowSrc) core.LOAD_SetNowSrc(Model().file().GetFilename().substr(0, 1023).c_str());
}

void CPrgView::DispModeSet(long mode) { vqbApp().SetSourceStepping(mode == qel::srcwin::kSourceMode ? 1 : 0); }

// Edits count as absent when the core lacks the query or answers 1. Most hints about running,
// stopping and loading are dropped while a source file is being edited.
void CPrgView::OnUpdate(CVqbDocView* sender, long hint, void* hintObject) {
    const auto& core = Core();
    const bool noEdits =
        !core.SRCINFO_Edit_IsNotExistedEditMode || core.SRCINFO_Edit_IsNotExistedEditMode() == 1;
    const bool running = Model().running();
    switch (hint) {
    case 1001:  // execution started
        if (!noEdits) return;
        if (auto* frame = mainFrame()) frame->SetStatusRunState(1);
        CSrcView::OnUpdate(sender, hint, hintObject);
        return;
    // Clears the run state, then shares the path of reset and the finished steps: the base view
    // updates first and StopReaction moves it to the program counter afterwards.
    case 1002:  // stopped
        if (!noEdits) return;
        if (auto* frame = mainFrame()) frame->SetStatusRunState(0);
        [[fallthrough]];
    case 1003:  // reset
    case 1004:  // step finished
    case 1005:  // over finished
    case 1006:  // return finished
        if (!noEdits) return;
        CSrcView::OnUpdate(sender, hint, hintObject);
        Program().StopReaction();
        return;
    // Both scopes follow the new program counter before the base view updates. Unlike a stop, this
    // is not held back by edits elsewhere; just the move to the counter is skipped while this view
    // is in edit mode.
    case 1008: {  // program counter written
        std::uint32_t pc = 0;
        if (core.IN1_Get_PC) core.IN1_Get_PC(&pc);
        if (core.LOAD_SetAddrScope) core.LOAD_SetAddrScope(pc);
        if (core.CEXP_Set_Scope) core.CEXP_Set_Scope(pc);
        CSrcView::OnUpdate(sender, hint, hintObject);
        if (!IsEditMode()) OnOptionViewPC();
        return;
    }
    // Breaks are removed before the view re-reads its lines. LoadFinished may reset the target and
    // reads the program counter, which ShowStartupSymbol then uses as the scope of the symbol, so
    // the symbol comes last.
    case 1010:  // program loaded
        if (!noEdits) return;
        Program().LoadReaction();
        CSrcView::OnUpdate(sender, hint, hintObject);
        Program().LoadFinished();
        Program().ShowStartupSymbol();
        return;
    case 1029:  // before go, step, over, return
    case 1030:
    case 1031:
    case 1032:
    case 1208:  // main window activated
        if (noEdits && !qel::srcwin::ProgramViewModel::reloadInProgress && !running) Program().ReloadCheck();
        return;
    // The model is told in either case, because it hands over the main window even during an edit;
    // the flag keeps it from going further.
    case 1034:  // load begins
        if (noEdits) CSrcView::OnUpdate(sender, hint, hintObject);
        Program().LoadBegins(noEdits);
        return;
    case 1035:  // a second start's hand-over
        Program().HandOver();
        return;
    case 1017:  // function, file, caller and callee requests
    case 1018:
    case 1019:
    case 1020: {
        if (IsEditMode()) return;
        // The four requests differ just in the core function that supplies line, file and address;
        // 1020 takes the last branch. A function the core lacks ends the request.
        auto fetch = hint == 1017 ? core.EVT_ChkFunc
                     : hint == 1018 ? core.EVT_ChkFile
                     : hint == 1019 ? core.EVT_ChkUp
                                    : core.EVT_ChkDown;
        std::uint16_t line = 0;
        const char* file = nullptr;
        std::uint32_t address = 0;
        if (!fetch) return;
        fetch(&line, &file, &address);
        // The name is copied before the model makes further core calls. A null or empty name
        // reaches the model as null, which leads it to the disassembly fallback.
        const std::string name = file ? file : "";
        Program().RequestReaction(line, name.empty() ? nullptr : name.c_str(), address);
        return;
    }
    default:
        CSrcView::OnUpdate(sender, hint, hintObject);
    }
}
