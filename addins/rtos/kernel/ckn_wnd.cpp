#include "addins/rtos/kernel/ckn_wnd.h"

#include "addins/rtos/kernel/ckn_view.h"
#include "addins/rtos/kernel/kernel_view_layout.h"
#include "addins/rtos/kntrace/trace_frame_parts.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QVBoxLayout>

#include "host/frame/app/vqb_core_app.h"

using namespace qel::rtos;

namespace {

struct MenuItem {
    std::uint32_t id;
    const char* text;
    const char* prompt;  // status line, then the tool tip
};

// The view of the active kernel-state window, which the shared menu serves.
CKnView* activeView() { return activeFrameView<CKnWnd, CKnView>(); }

void addItem(QMenu* menu, const MenuItem& item) {
    QAction* action = menu->addAction(QString::fromLatin1(item.text));
    action->setData(item.id);
    const QStringList prompt = QString::fromLatin1(item.prompt).split('\n');
    action->setStatusTip(prompt.value(0));
    action->setToolTip(prompt.value(1));
    QObject::connect(action, &QAction::triggered, action, [id = item.id] {
        if (CKnView* view = activeView()) view->OnCommand(id);
    });
}

// Items take the active view's states as their popup opens.
void followView(QMenu* popup) {
    QObject::connect(popup, &QMenu::aboutToShow, popup, [popup] {
        CKnView* view = activeView();
        for (QAction* action : popup->actions()) {
            if (action->isSeparator() || action->menu()) continue;
            const auto state = view ? view->State(action->data().toUInt()) : qel::rtos::CommandState{};
            action->setEnabled(state.enabled);
            action->setCheckable(action->data().toUInt() != kn_command::kFont &&
                                 action->data().toUInt() != kn_command::kContext);
            action->setChecked(state.checked);
        }
    });
}

QWidget* makeBar(const char* name, std::initializer_list<std::pair<const char*, QLineEdit**>> fields,
                 const std::initializer_list<const char*> fieldNames) {
    auto* bar = new QWidget;
    bar->setObjectName(QString::fromLatin1(name));
    auto* layout = new QHBoxLayout(bar);
    layout->setContentsMargins(4, 2, 4, 2);
    auto name_ = fieldNames.begin();
    for (const auto& [label, field] : fields) {
        layout->addWidget(new QLabel(QString::fromLatin1(label)));
        *field = new QLineEdit;
        (*field)->setReadOnly(true);
        (*field)->setObjectName(QString::fromLatin1(*name_++));
        layout->addWidget(*field, 1);
    }
    bar->hide();
    return bar;
}

}  // namespace

QMenu* CKnWnd::OptionMenu() {
    static QMenu* menu = [] {
        auto* bar = new QMenu;
        QMenu* option = bar->addMenu(QStringLiteral("&Option"));
        followView(option);
        addItem(option, {kn_command::kFont, "&Font...", "Change display font\nFont"});
        option->addSeparator();
        QMenu* modes = option->addMenu(QStringLiteral("&Mode"));
        followView(modes);
        for (int m = 0; m < kViewModes; ++m) {
            const ModeInfo& info = kModes[static_cast<std::size_t>(m)];
            addItem(modes, {kn_command::kModeFirst + static_cast<std::uint32_t>(m), info.name, info.prompt});
        }
        QMenu* kn = option->addMenu(QStringLiteral("K&N"));
        followView(kn);
        addItem(kn, {kn_command::kContext, "&Context...", "Display Context\nContext"});
        QMenu* layout = option->addMenu(QStringLiteral("&Layout"));
        followView(layout);
        addItem(layout, {kn_command::kStatusBar, "&Status Bar", "Show/Hide status bar\nStatus Bar"});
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
        m_DefaultButtons.push_back(id);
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
    runBar_ = makeBar("KNStatusBar_RUN", {{"Current Run Task:", &runTask_}}, {"4163"});
    alhBar_ = makeBar("KNStatusBar_ALH", {{"Remain Handler:", &remainHandler_}}, {"4167"});
    priBar_ = makeBar("KNStatusBar_PRI", {{"Current Run Task:", &priRunTask_}, {"Number of Priority:", &priorityCount_}},
                      {"4164", "4166"});
    auto* layout = static_cast<QVBoxLayout*>(widget()->layout());
    layout->insertWidget(0, runBar_);
    layout->insertWidget(1, alhBar_);
    layout->insertWidget(2, priBar_);
}

CKnWnd::~CKnWnd() = default;

void CKnWnd::SetViewMode(int mode, int shown) {
    viewMode_ = mode;
    barShown_ = shown;
    if (mode == 9) return;
    runBar_->setVisible(mode == kModeTask && shown == 1);
    priBar_->setVisible(mode == kModeReadyQueue && shown == 1);
    alhBar_->setVisible(mode == kModeAlarmHandler && shown == 1);
}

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

void CKnWnd::ConnectToolBar() {
    auto* view = qobject_cast<CKnView*>(View());
    if (!view) return;
    connectToolBarToView(
        *this, view,
        [](std::uint32_t id) {
            return id == kn_command::kFont || (id >= kn_command::kModeFirst && id <= kn_command::kStatusBar);
        },
        [](CKnView* v, std::uint32_t id) {
            const qel::rtos::CommandState state = v->State(id);
            return TraceItemState{state.enabled, state.checked, id != kn_command::kFont && id != kn_command::kContext};
        });
}
