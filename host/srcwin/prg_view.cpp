#include "host/srcwin/prg_view.h"

#include "host/frame/app/vqb_core_app.h"
#include "host/frame/profile/profile_functions.h"
#include "host/frame/rundialogs/startup_symbol.h"

CPrgView::CPrgView(QWidget* parent) : CSrcView(parent) {}

CPrgView::~CPrgView() = default;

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
        programOf_ = &Model();
        program_ = std::make_unique<qel::srcwin::ProgramViewModel>(Core(), Model(), std::move(ports));
    }
    return *program_;
}

void CPrgView::OnInitialUpdate() {
    CSrcView::OnInitialUpdate();
    // The program window always opens in disassembly mode at the program
    // counter.
    SetDispMode(qel::srcwin::kDisasmMode);
    Program().menuMode = qel::srcwin::kDisasmMode;
    OnOptionViewPC();
}

void CPrgView::SetDispMode(long mode) {
    CSrcView::SetDispMode(mode);
    Model().selectedAddressValid = false;
    const auto& core = Core();
    if (core.LOAD_SetNowSrc) core.LOAD_SetNowSrc(Model().file().GetFilename().substr(0, 1023).c_str());
    vqbApp().SetSourceStepping(mode == qel::srcwin::kSourceMode ? 1 : 0);
}

void CPrgView::OnUpdate(CVqbDocView* sender, long hint, void* hintObject) {
    const auto& core = Core();
    const bool noEdits =
        !core.SRCINFO_Edit_IsNotExistedEditMode || core.SRCINFO_Edit_IsNotExistedEditMode() == 1;
    switch (hint) {
    case 1002:  // stopped
    case 1003:  // reset
    case 1004:  // step finished
    case 1005:  // over finished
    case 1006:  // return finished
        if (!noEdits) return;
        CSrcView::OnUpdate(sender, hint, hintObject);
        Program().StopReaction();
        return;
    case 1008:  // program counter written
        CSrcView::OnUpdate(sender, hint, hintObject);
        OnOptionViewPC();
        return;
    case 1010:  // program loaded
        if (!noEdits) return;
        Program().LoadReaction();
        CSrcView::OnUpdate(sender, hint, hintObject);
        Program().ShowStartupSymbol();
        return;
    case 1017:  // function, file, caller and callee requests
    case 1018:
    case 1019:
    case 1020: {
        auto fetch = hint == 1017 ? core.EVT_ChkFunc
                     : hint == 1018 ? core.EVT_ChkFile
                     : hint == 1019 ? core.EVT_ChkUp
                                    : core.EVT_ChkDown;
        std::uint16_t line = 0;
        const char* file = nullptr;
        std::uint32_t address = 0;
        if (!fetch) return;
        fetch(&line, &file, &address);
        const std::string name = file ? file : "";
        Program().RequestReaction(line, name.empty() ? nullptr : name.c_str(), address);
        return;
    }
    default:
        CSrcView::OnUpdate(sender, hint, hintObject);
    }
}
