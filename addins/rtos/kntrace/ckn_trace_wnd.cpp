/*
 * Builds the kernel trace window's frame and carries commands and texts between it and the trace
 * view. One option menu, made on the first call, is shared by the windows and looks up the active
 * view whenever an item is used, while the tool bar is bound to this window's own view; both get
 * item states from traceItemState. The constructor files the status fields in fields_ under
 * numeric ids, and the text setters reach them by the same ids. EnableClose sets closeEnabled_,
 * which closeEvent then obeys.
 */
#include "addins/rtos/kntrace/ckn_trace_wnd.h"

#include "addins/rtos/kntrace/ckn_trace_view.h"
#include "addins/rtos/kntrace/kernel_trace_results.h"
#include "addins/rtos/kntrace/trace_frame_parts.h"
#include "addins/rtos/kntrace/trace_status_texts.h"
#include "host/frame/app/vqb_core_app.h"

#include <QAction>
#include <QCloseEvent>
#include <QLineEdit>
#include <QMenu>
#include <QVBoxLayout>

using namespace qel::rtos;

namespace {

// The view of the active kernel trace window, which the shared menu serves.
CKNTraceView* activeTraceView() { return activeFrameView<CKNTraceWnd, CKNTraceView>(); }

// With no view an item is disabled and unchecked but keeps its checkable kind, so After and Break
// stay check items either way.
TraceItemState traceItemState(CKNTraceView* view, std::uint32_t id) {
    const bool checkable = id == kt_command::kAfter || id == kt_command::kBreak;
    if (!view) return {false, false, checkable};
    const TraceCommandState state = view->State(id);
    return {state.enabled, state.checked, checkable};
}

// At namespace scope the array behind an initializer_list lives as long as the list, so the list
// copies passed around below, which copy no items, stay valid.
const std::initializer_list<TraceMenuItem> kMarkItems = {
    {kt_command::kMarkS, "Mark &S", "Move start marker into display area\nStart Marker"},
    {kt_command::kMarkE, "Mark &E", "Move end marker into display area\nEnd Marker"},
    {kt_command::kIndicator, "&Indicator", "Move indicator into display area\nIndicator"},
};
const std::initializer_list<TraceMenuItem> kZoomItems = {
    {kt_command::kAdjust, "&Adjust", "Adjust range of start and end marker to full width of display area\nAdjust"},
    {kt_command::kExpand, "&Expand", "Expand scale factor of display\nExpand"},
    {kt_command::kReduce, "&Reduce", "Reduce scale factor of display\nReduce"},
};
const std::initializer_list<TraceMenuItem> kTraceModeItems = {
    {kt_command::kAfter, "&After", "Set measurement range condition to After\nAfter"},
    {kt_command::kBreak, "&Break", "Set measurement range condition to Break\nBreak"},
};
const std::initializer_list<TraceMenuItem> kMeasureItems = {
    {kt_command::kStop, "Trace Sto&p", "Stop measuring\nStop"},
    {kt_command::kRestart, "Trace Res&tart", "Restart measuring\nRe-Start"},
};
const std::initializer_list<TraceMenuItem> kSettingItems = {
    {kt_command::kValue, "&Value...", "Set value\nSet"},
    {kt_command::kColor, "&Color...", "Change display color\nColor"},
};
const std::initializer_list<TraceMenuItem> kSearchItems = {
    {kt_command::kSearch, "&Search...", "Search for history of system call\nSearch"},
    {kt_command::kInitOrder, "Init &Order", "Reset the task order on the display\nReset Order"},
};

}  // namespace

QMenu* CKNTraceWnd::OptionMenu() {
    // Set once, so each window's m_pWindowMenu is this same menu; a window that deleted it would
    // leave the others with a dangling pointer.
    static QMenu* menu = makeTraceOptionMenu(
        {kt_command::kFont, "&Font...", "Change display font\nFont"},
        {kMarkItems, kZoomItems, kTraceModeItems, kMeasureItems, kSettingItems, kSearchItems},
        [](std::uint32_t id) {
            // The view is looked up when the item is chosen, not when the menu is built; with no
            // active trace view the command is dropped.
            if (CKNTraceView* view = activeTraceView()) view->OnCommand(id);
        },
        [](std::uint32_t id) { return traceItemState(activeTraceView(), id); });
    return menu;
}

CKNTraceWnd::CKNTraceWnd(QWidget* parent) : CVqbCoreWnd(parent) {
    m_strWndName = QStringLiteral("KN Trace Window");
    m_strTitle = QStringLiteral("KN Trace Window");
    m_pWindowMenu = OptionMenu();
    // The zeros between the groups count as entries too: 11 commands and 4 zeros make a default
    // button count of 15.
    m_DefaultButtons = {kt_command::kMarkS, kt_command::kMarkE, kt_command::kIndicator, 0,
                        kt_command::kAdjust, kt_command::kExpand, kt_command::kReduce, 0,
                        kt_command::kAfter, kt_command::kBreak, 0, kt_command::kSearch, 0,
                        kt_command::kStop, kt_command::kRestart};
    // The texts follow the menu's group order, with the stop and restart group before the search
    // group, while m_DefaultButtons has Search first, so the two lists do not match by position.
    // kSettingItems is in neither.
    for (const auto& group : {kMarkItems, kZoomItems, kTraceModeItems, kMeasureItems, kSearchItems})
        for (auto& text : buttonTexts(group)) m_ButtonTexts.push_back(std::move(text));
    m_nDefaultButtonCount = static_cast<int>(m_DefaultButtons.size());
    m_nImageHeight = 16;
    m_nImageWidth = 16;
    m_dwHelpTopic = 3010;

    // The setters below use these same id numbers, so an id changed here must be changed there as
    // well.
    statusBar_ = makeFieldBar("KNTraceStatusBar",
                              {{"Mark:", 4178}, {"-", 4179}, {"=", 4180}, {"Indicator:", 4181}, {"Scale: *", 4182},
                               {"Grid:", 4183}, {"Area:", 4184}},
                              fields_);
    // Index 0 puts the bar above whatever the layout already holds. The cast is unchecked, so the
    // base window must have given widget() a QVBoxLayout.
    static_cast<QVBoxLayout*>(widget()->layout())->insertWidget(0, statusBar_);
}

CKNTraceWnd::~CKNTraceWnd() = default;

QLineEdit* CKNTraceWnd::Field(int id) const { return findField(fields_, id); }

void CKNTraceWnd::ShowMarkBar() { statusBar_->show(); }
void CKNTraceWnd::HideMarkBar() { statusBar_->hide(); }

void CKNTraceWnd::SetMarkTexts() { showMarkTimes(fields_, 4178); }

void CKNTraceWnd::SetIndicatorText() {
    const KernelTraceResults& results = kernelTraceResults();
    // operator[] would add a null entry for an unknown id, so 4181 has to be one of the ids given
    // in the constructor.
    fields_[4181]->setText(QString::fromStdString(results.TimeText(results.MarkerTime(kIndicator))));
}

void CKNTraceWnd::SetScaleText(double scale) { fields_[4182]->setText(QString::fromStdString(scaleText(scale))); }

void CKNTraceWnd::SetGridText(double grid) {
    fields_[4183]->setText(QString::fromStdString(kernelTraceResults().TimeText(grid)));
}

void CKNTraceWnd::SetAreaText(int mode) { fields_[4184]->setText(QString::fromStdString(areaText(mode))); }

void CKNTraceWnd::EnableClose(bool enabled) {
    // Stored before the menu is looked at, so closeEvent refuses a close even when there is no
    // system menu to grey.
    closeEnabled_ = enabled;
    if (QMenu* menu = systemMenu()) {
        for (QAction* action : menu->actions()) {
            // text() returns a copy, so removing the ampersand leaves the shown label alone.
            // Matching the start lets "&Close" followed by a shortcut text count as well.
            if (action->text().remove(QLatin1Char('&')).startsWith(QStringLiteral("Close"))) action->setEnabled(enabled);
        }
    }
}

void CKNTraceWnd::closeEvent(QCloseEvent* event) {
    // Greyed while the target runs; the program's own end still closes it.
    if (!closeEnabled_ && !vqbApp().GetQuitFlag()) {
        event->ignore();
        return;
    }
    CVqbCoreWnd::closeEvent(event);
}

// Needs the view to be in place: with none, or one of another type, the cast gives null and the
// tool bar stays unconnected.
void CKNTraceWnd::ConnectToolBar() {
    auto* view = qobject_cast<CKNTraceView*>(View());
    if (!view) return;
    connectToolBarToView(*this, view, [](std::uint32_t id) { return id >= kt_command::kMarkS; }, traceItemState);
}
