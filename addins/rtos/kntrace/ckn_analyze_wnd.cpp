/*
 * Puts a frame around the kernel analysis view. One table of mode items feeds both the option menu
 * and the tool bar's button texts, and a bar of three time fields is placed at the head of the
 * frame's layout. Commands and item states end at the view: the menu finds it through the active
 * frame, the tool bar through the view bound in ConnectToolBar, which does nothing while the frame
 * has no such view.
 */
#include "addins/rtos/kntrace/ckn_analyze_wnd.h"

#include "addins/rtos/kntrace/ckn_analyze_view.h"
#include "addins/rtos/kntrace/trace_frame_parts.h"
#include "host/frame/app/vqb_core_app.h"

#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QVBoxLayout>

using namespace qel::rtos;

namespace {

CKNAnalyzeView* activeAnalyzeView() { return activeFrameView<CKNAnalyzeWnd, CKNAnalyzeView>(); }

TraceItemState analyzeItemState(CKNAnalyzeView* view, std::uint32_t id) {
    const bool checkable = id != kna_command::kFont;
    if (!view) return {false, false, checkable};
    const auto state = view->Model().CommandState(id);
    return {state.enabled, state.checked, checkable};
}

const std::initializer_list<TraceMenuItem> kAnalyzeModeItems = {
    {kna_command::kRunTime, "&Run Time", "Run time of each context\nRun Time"},
    {kna_command::kReadyRun, "R&dy->Run", "Time from ready to run of each task\nRdy->Run"},
    {kna_command::kSystemCall, "&System Call", "System calls between the marks\nSystem Call"},
    {kna_command::kPickUp, "&Pick Up System Call...", "Pick up system calls\nPick Up"},
};

}  // namespace

QMenu* CKNAnalyzeWnd::OptionMenu() {
    // Built on the first call and shared by every frame of this kind, so its handlers look up the
    // active view at each use instead of holding one.
    static QMenu* menu = makeTraceOptionMenu(
        {kna_command::kFont, "&Font...", "Change display font\nFont"}, {kAnalyzeModeItems},
        [](std::uint32_t id) {
            if (CKNAnalyzeView* view = activeAnalyzeView()) view->OnCommand(id);
        },
        [](std::uint32_t id) { return analyzeItemState(activeAnalyzeView(), id); });
    return menu;
}

CKNAnalyzeWnd::CKNAnalyzeWnd(QWidget* parent) : CVqbCoreWnd(parent) {
    m_strWndName = QStringLiteral("KN Analyze Window");
    m_strTitle = QStringLiteral("KN Analyze Window");
    m_pWindowMenu = OptionMenu();
    m_DefaultButtons = {kna_command::kRunTime, kna_command::kReadyRun, kna_command::kSystemCall, kna_command::kPickUp};
    m_ButtonTexts = buttonTexts(kAnalyzeModeItems);
    m_nDefaultButtonCount = static_cast<int>(m_DefaultButtons.size());
    m_nImageHeight = 16;
    m_nImageWidth = 16;
    m_dwHelpTopic = 3020;

    // makeFieldBar is handed fields_ to fill; Field and UpdateMarkText find the line edits there
    // by the ids given here.
    markBar_ = makeFieldBar("KNAnalyzeMarkBar", {{"Mark:", 4185}, {"-", 4186}, {"=", 4187}}, fields_);
    static_cast<QVBoxLayout*>(widget()->layout())->insertWidget(0, markBar_);
}

CKNAnalyzeWnd::~CKNAnalyzeWnd() = default;

QLineEdit* CKNAnalyzeWnd::Field(int id) const { return findField(fields_, id); }

void CKNAnalyzeWnd::ShowMarkBar() { markBar_->show(); }
void CKNAnalyzeWnd::HideMarkBar() { markBar_->hide(); }

void CKNAnalyzeWnd::UpdateMarkText() { showMarkTimes(fields_, 4185); }

void CKNAnalyzeWnd::ConnectToolBar() {
    auto* view = qobject_cast<CKNAnalyzeView*>(View());
    if (!view) return;
    // The filter accepts ids from kRunTime up, so a new command with a smaller id would not pass
    // it.
    connectToolBarToView(*this, view, [](std::uint32_t id) { return id >= kna_command::kRunTime; }, analyzeItemState);
}
