#include "addins/rtos/kntrace/ckn_analyze_wnd.h"

#include "addins/rtos/kntrace/ckn_analyze_view.h"
#include "addins/rtos/kntrace/kernel_trace_results.h"
#include "addins/rtos/kntrace/trace_frame_parts.h"
#include "host/frame/app/vqb_core_app.h"

#include <QAction>
#include <QLineEdit>
#include <QMdiArea>
#include <QMenu>
#include <QVBoxLayout>

using namespace qel::rtos;

namespace {

CKNAnalyzeView* activeView() {
    QMdiArea* area = vqbApp().GetMDIClient();
    auto* frame = area ? qobject_cast<CKNAnalyzeWnd*>(area->activeSubWindow()) : nullptr;
    return frame ? qobject_cast<CKNAnalyzeView*>(frame->View()) : nullptr;
}

TraceItemState stateOf(CKNAnalyzeView* view, std::uint32_t id) {
    const bool checkable = id != kna_command::kFont;
    if (!view) return {false, false, checkable};
    const auto state = view->Model().CommandState(id);
    return {state.enabled, state.checked, checkable};
}

const std::initializer_list<TraceMenuItem> kModeItems = {
    {kna_command::kRunTime, "&Run Time", "Run time of each context\nRun Time"},
    {kna_command::kReadyRun, "R&dy->Run", "Time from ready to run of each task\nRdy->Run"},
    {kna_command::kSystemCall, "&System Call", "System calls between the marks\nSystem Call"},
    {kna_command::kPickUp, "&Pick Up System Call...", "Pick up system calls\nPick Up"},
};

}  // namespace

QMenu* CKNAnalyzeWnd::OptionMenu() {
    static QMenu* menu = [] {
        auto* bar = new QMenu;
        QMenu* option = bar->addMenu(QStringLiteral("&Option"));
        const auto run = [](std::uint32_t id) {
            if (CKNAnalyzeView* view = activeView()) view->OnCommand(id);
        };
        const auto state = [](std::uint32_t id) { return stateOf(activeView(), id); };
        addTraceMenuItems(option, {{kna_command::kFont, "&Font...", "Change display font\nFont"}}, run, state);
        option->addSeparator();
        addTraceMenuItems(option, kModeItems, run, state);
        return bar;
    }();
    return menu;
}

CKNAnalyzeWnd::CKNAnalyzeWnd(QWidget* parent) : CVqbCoreWnd(parent) {
    m_strWndName = QStringLiteral("KN Analyze Window");
    m_strTitle = QStringLiteral("KN Analyze Window");
    m_pWindowMenu = OptionMenu();
    m_DefaultButtons = {kna_command::kRunTime, kna_command::kReadyRun, kna_command::kSystemCall, kna_command::kPickUp};
    m_ButtonTexts = buttonTexts(kModeItems);
    m_nDefaultButtonCount = static_cast<int>(m_DefaultButtons.size());
    m_nImageHeight = 16;
    m_nImageWidth = 16;
    m_dwHelpTopic = 3020;

    markBar_ = makeFieldBar("KNAnalyzeMarkBar", {{"Mark:", 4185}, {"-", 4186}, {"=", 4187}}, fields_);
    static_cast<QVBoxLayout*>(widget()->layout())->insertWidget(0, markBar_);
}

CKNAnalyzeWnd::~CKNAnalyzeWnd() = default;

QLineEdit* CKNAnalyzeWnd::Field(int id) const {
    const auto found = fields_.find(id);
    return found == fields_.end() ? nullptr : found->second;
}

void CKNAnalyzeWnd::ShowMarkBar() { markBar_->show(); }
void CKNAnalyzeWnd::HideMarkBar() { markBar_->hide(); }

void CKNAnalyzeWnd::UpdateMarkText() {
    const KernelTraceResults& results = kernelTraceResults();
    const double start = results.MarkerTime(kStartMarker);
    const double end = results.MarkerTime(kEndMarker);
    fields_[4185]->setText(QString::fromStdString(results.TimeText(start)));
    fields_[4186]->setText(QString::fromStdString(results.TimeText(end)));
    fields_[4187]->setText(QString::fromStdString(results.TimeText(end - start)));
}

void CKNAnalyzeWnd::ConnectToolBar() {
    auto* view = qobject_cast<CKNAnalyzeView*>(View());
    if (!view) return;
    for (QAction* action : findChildren<QAction*>()) {
        const auto id = action->data().toUInt();
        if (id < kna_command::kRunTime || action->parent() != this) continue;
        connect(action, &QAction::triggered, view, [view, id] { view->OnCommand(id); });
        connect(view, &CKNAnalyzeView::CommandStatesChanged, action, [view, action, id] {
            const TraceItemState state = stateOf(view, id);
            action->setEnabled(state.enabled);
            action->setCheckable(state.checkable);
            action->setChecked(state.checked);
        });
    }
    emit view->CommandStatesChanged();
}
