/*
 * Provides the frame around a kernel-state view and the option menu that all such frames share.
 * Menu commands go to the view of the active window, while the tool bar of a frame is tied to that
 * frame's own view. Both take their item states from stateOf, which asks the view. The status bars
 * hold no logic: the view chooses which one is visible and supplies the texts.
 */
#include "addins/rtos/kernel/ckn_wnd.h"

#include "addins/rtos/kernel/ckn_view.h"
#include "addins/rtos/kernel/kernel_view_layout.h"
#include "addins/rtos/kntrace/trace_frame_parts.h"

#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QVBoxLayout>

#include <map>

using namespace qel::rtos;

namespace {

// The view of the active kernel-state window, which the shared menu serves.
CKnView* activeView() { return activeFrameView<CKnWnd, CKnView>(); }

// Without a view the state is a default CommandState. The last value is false for Font and
// Context, which open dialogs, and true for the modes and the status bar, which can show a check
// mark.
TraceItemState stateOf(CKnView* view, std::uint32_t id) {
    const qel::rtos::CommandState state = view ? view->State(id) : qel::rtos::CommandState{};
    return {state.enabled, state.checked, id != kn_command::kFont && id != kn_command::kContext};
}

// A command chosen while no kernel-state window is active is dropped.
void runOnActiveView(std::uint32_t id) {
    if (CKnView* view = activeView()) view->OnCommand(id);
}

TraceItemState activeState(std::uint32_t id) { return stateOf(activeView(), id); }

}  // namespace

QMenu* CKnWnd::OptionMenu() {
    // Built on the first call and then shared by every frame, which is why its items look up the
    // active view each time instead of holding one.
    static QMenu* menu = [] {
        auto* bar = new QMenu;
        QMenu* option = bar->addMenu(QStringLiteral("&Option"));
        addTraceMenuItems(option, {{kn_command::kFont, "&Font...", "Change display font\nFont"}}, runOnActiveView,
                          activeState);
        option->addSeparator();
        QMenu* modes = option->addMenu(QStringLiteral("&Mode"));
        for (int m = 0; m < kViewModes; ++m) {
            const ModeInfo& info = kModes[static_cast<std::size_t>(m)];
            // The identifier is kModeFirst plus the index in kModes, and CKnView::OnCommand
            // subtracts it again to get the mode. Reordering kModes therefore changes which mode
            // each command selects.
            addTraceMenuItems(modes, {{kn_command::kModeFirst + static_cast<std::uint32_t>(m), info.name, info.prompt}},
                              runOnActiveView, activeState);
        }
        addTraceMenuItems(option->addMenu(QStringLiteral("K&N")),
                          {{kn_command::kContext, "&Context...", "Display Context\nContext"}}, runOnActiveView,
                          activeState);
        addTraceMenuItems(option->addMenu(QStringLiteral("&Layout")),
                          {{kn_command::kStatusBar, "&Status Bar", "Show/Hide status bar\nStatus Bar"}},
                          runOnActiveView, activeState);
        return bar;
    }();
    return menu;
}

CKnWnd::CKnWnd(QWidget* parent) : CVqbCoreWnd(parent) {
    m_strWndName = QStringLiteral("KnWindow");
    m_strTitle = QStringLiteral("KN Window");
    m_pWindowMenu = OptionMenu();
    for (int m = 0; m < kViewModes; ++m) {
        const auto id = kn_command::kModeFirst + static_cast<std::uint32_t>(m);
        // Only the modes become default buttons. Font, Context and Status Bar get a text below but
        // are not added to this list.
        m_DefaultButtons.push_back(id);
        // A prompt holds a long text, a line break and a short name. The button takes what follows
        // the break: "Change display font\nFont" would give "Font".
        m_ButtonTexts.emplace_back(id, QString::fromLatin1(kModes[static_cast<std::size_t>(m)].prompt)
                                           .section(QLatin1Char('\n'), 1));
    }
    m_ButtonTexts.emplace_back(kn_command::kFont, QStringLiteral("Font"));
    m_ButtonTexts.emplace_back(kn_command::kContext, QStringLiteral("Context"));
    m_ButtonTexts.emplace_back(kn_command::kStatusBar, QStringLiteral("Status Bar"));
    m_nDefaultButtonCount = static_cast<int>(m_DefaultButtons.size());
    m_nImageHeight = 16;
    m_nImageWidth = 16;
    m_dwHelpTopic = 3000;

    // The bars sit at the top, under the tool bar the frame adds first.
    std::map<int, QLineEdit*> fields;
    // makeFieldBar enters each edit field in the map under the number given with its label. The
    // two "Current Run Task:" fields sit on different bars and need numbers of their own.
    runBar_ = makeFieldBar("KNStatusBar_RUN", {{"Current Run Task:", 4163}}, fields);
    alhBar_ = makeFieldBar("KNStatusBar_ALH", {{"Remain Handler:", 4167}}, fields);
    priBar_ = makeFieldBar("KNStatusBar_PRI", {{"Current Run Task:", 4164}, {"Number of Priority:", 4166}}, fields);
    // These numbers must match those given above. operator[] yields a null pointer for an unknown
    // one, and the text setters use the pointers without a test.
    runTask_ = fields[4163];
    remainHandler_ = fields[4167];
    priRunTask_ = fields[4164];
    priorityCount_ = fields[4166];
    // The cast relies on the frame's inner widget having a vertical box layout. Positions 0 to 2
    // push whatever was there before below the three bars.
    auto* layout = static_cast<QVBoxLayout*>(widget()->layout());
    layout->insertWidget(0, runBar_);
    layout->insertWidget(1, alhBar_);
    layout->insertWidget(2, priBar_);
}

CKnWnd::~CKnWnd() = default;

// With 9, the starting value of viewMode_, the bars are left as they are. Any other mode hides the
// bars that are not its own, so a mode without a bar ends with all three hidden. The bar shows
// only if shown is exactly 1.
void CKnWnd::SetViewMode(int mode, int shown) {
    viewMode_ = mode;
    barShown_ = shown;
    if (mode == 9) return;
    runBar_->setVisible(mode == kModeTask && shown == 1);
    priBar_->setVisible(mode == kModeReadyQueue && shown == 1);
    alhBar_->setVisible(mode == kModeAlarmHandler && shown == 1);
}

// These act on the widgets alone and leave viewMode_ and barShown_ as SetViewMode last set them.
void CKnWnd::ShowRunBar() { runBar_->show(); }
void CKnWnd::HideRunBar() { runBar_->hide(); }
void CKnWnd::ShowAlhBar() { alhBar_->show(); }
void CKnWnd::HideAlhBar() { alhBar_->hide(); }
void CKnWnd::ShowPriBar() { priBar_->show(); }
void CKnWnd::HidePriBar() { priBar_->hide(); }
void CKnWnd::SetRunTaskText(const QString& text) { runTask_->setText(text); }
void CKnWnd::SetRemainHandlerText(const QString& text) { remainHandler_->setText(text); }
void CKnWnd::SetPriRunTaskText(const QString& text) { priRunTask_->setText(text); }
void CKnWnd::SetPriorityCountText(const QString& text) { priorityCount_->setText(text); }

// Needs the view to exist already, so the view calls it from OnInitialUpdate rather than the
// frame's constructor.
void CKnWnd::ConnectToolBar() {
    auto* view = qobject_cast<CKnView*>(View());
    if (!view) return;
    connectToolBarToView(
        *this, view,
        [](std::uint32_t id) {
            // Accepts Font and the whole range from the first mode to Status Bar. A new command
            // has to be numbered inside that range or named here.
            return id == kn_command::kFont || (id >= kn_command::kModeFirst && id <= kn_command::kStatusBar);
        },
        stateOf);
}
