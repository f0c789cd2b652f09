#include "host/datawin/cwatch/cwatch_wnd.h"

#include "host/datawin/asmwatch/watch_target.h"
#include "host/frame/app/core_functions.h"
#include "host/frame/templates/built_in_windows.h"
#include "host/frame/views/window_menus.h"

#include <QAction>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QVBoxLayout>

#include <algorithm>
#include <array>
#include <vector>

namespace c = qel::host::cwatch_command;
using qel::host::kCwatchFileLocal;
using qel::host::kCwatchGlobal;
using qel::host::kCwatchLocal;
using qel::host::kCwatchWatch;

namespace {

const qel::host::BuiltInWindowRegistration cwatchRegistration{
    {41257, 104, &CCwatchWnd::staticMetaObject, &CCwatchView::staticMetaObject}};
const qel::host::BuiltInWindowRegistration localRegistration{
    {41258, 109, &CLocalWnd::staticMetaObject, &CLocalView::staticMetaObject}};
const qel::host::BuiltInWindowRegistration fileLocalRegistration{
    {41259, 107, &CFlocalWnd::staticMetaObject, &CFlocalView::staticMetaObject}};
const qel::host::BuiltInWindowRegistration globalRegistration{
    {41260, 108, &CGlobalWnd::staticMetaObject, &CGlobalView::staticMetaObject}};
const qel::host::WindowMenuRegistration cwatchMenu{
    121, [] { return qel::host::commandsOfMenu(CCwatchFrame::WindowMenu(kCwatchWatch)); }};
const qel::host::WindowMenuRegistration localMenu{
    126, [] { return qel::host::commandsOfMenu(CCwatchFrame::WindowMenu(kCwatchLocal)); }};
const qel::host::WindowMenuRegistration fileLocalMenu{
    124, [] { return qel::host::commandsOfMenu(CCwatchFrame::WindowMenu(kCwatchFileLocal)); }};
const qel::host::WindowMenuRegistration globalMenu{
    125, [] { return qel::host::commandsOfMenu(CCwatchFrame::WindowMenu(kCwatchGlobal)); }};

struct MenuItem {
    std::uint32_t id;
    const char* text;
    const char* prompt;  // status text, then the tool tip after the line break
};

struct Popup {
    const char* text;
    std::vector<MenuItem> items;
};

void addItem(QMenu* menu, int kind, const MenuItem& item) {
    QAction* action = menu->addAction(QString::fromLatin1(item.text));
    action->setData(item.id);
    const QStringList prompt = QString::fromLatin1(item.prompt).split('\n');
    action->setStatusTip(prompt.value(0));
    action->setToolTip(prompt.value(1));
    QObject::connect(action, &QAction::triggered, action, [kind, id = item.id] {
        if (CCwatchCoreView* view = CCwatchCoreView::ViewOfKind(kind)) view->OnCommand(id);
    });
}

// Before a popup shows, its items take the view's states.
void followView(QMenu* popup, int kind) {
    QObject::connect(popup, &QMenu::aboutToShow, popup, [popup, kind] {
        CCwatchCoreView* view = CCwatchCoreView::ViewOfKind(kind);
        for (QAction* action : popup->actions()) {
            if (action->isSeparator() || action->menu()) continue;
            const auto id = action->data().toUInt();
            action->setEnabled(view && view->CommandEnabled(id));
            const bool checkable = id == c::kDisplayString || id == c::kRamMonitorEnable;
            action->setCheckable(checkable);
            if (checkable) action->setChecked(view && view->CommandChecked(id));
        }
    });
}

QMenu* makeMenu(int kind) {
    auto* bar = new QMenu;
    QMenu* option = bar->addMenu(QStringLiteral("&Option"));
    followView(option, kind);
    addItem(option, kind, {c::kFont, "&Font...", "Change display font\nFont"});
    const bool cwatch = kind == kCwatchWatch;
    std::vector<Popup> popups;
    if (cwatch)
        popups.push_back({"&Watch",
                          {{c::kAdd, "&Add", "Add C watch point\nAdd"},
                           {c::kAddPointer, "Add &Pointer", "Add C watch point as a pointer\nAdd Pointer"},
                           {c::kDel, "&Del", "Delete selected C watch point\nDelete"},
                           {c::kSet, "&Set...", "Set new data to selected variable\nSet"},
                           {c::kCancel, "&Cancel", "Cancel the selection\nCancel"},
                           {c::kDelAll, "De&l All...", "Delete all C watch points\nDelete All"}}});
    else
        popups.push_back({"&Watch",
                          {{c::kCwatch, "&Cwatch", "Add selected variable to the C watch\nCwatch"},
                           {c::kCwatchPointer, "Cwatch &Pointer", "Add selected variable to the C watch as a pointer\nCwatch Pointer"},
                           {c::kSet, "&Set...", "Set new data to selected variable\nSet"},
                           {c::kCancel, "C&ancel", "Cancel the selection\nCancel"}}});
    popups.push_back({"&View",
                      {{c::kRadix, "&Radix", "Change radix (toggle)\nRadix"},
                       {c::kLayout, "&Layout", "Show/Hide types\nLayout"},
                       {c::kSort, "&Sort", "Sort by expression\nSort"},
                       {c::kDisplayString, "&Display String", "Show the strings character pointers point to\nString"}}});
    if (kind != kCwatchLocal)
        popups.push_back({"&RAM Monitor",
                          {{c::kRamMonitorEnable, "&Enable", "Show values from the RAM monitor\nEnable"},
                           {c::kRamMonitorArea, "&RAM Monitor Area...", "Set RAM Monitor base address\nBase"},
                           {c::kColour, "&Color...", "Change RAM Monitor attribute color\nColor"},
                           {c::kSampling, "&Sampling Period...", "Set RAM Monitor sampring period\nSampling"},
                           {c::kClear, "C&lear", "Clear\nClear"}}});
    for (const auto& popup : popups) {
        QMenu* sub = option->addMenu(QString::fromLatin1(popup.text));
        followView(sub, kind);
        for (const auto& item : popup.items) addItem(sub, kind, item);
    }
    return bar;
}

struct FrameKind {
    const char* name;
    const char* title;
    std::vector<std::uint32_t> buttons;
    std::uint32_t help;
    std::vector<const char*> labels;  // the name bar's label panes, by pane
};

const FrameKind& frameKind(int kind) {
    static const std::array<FrameKind, qel::host::kCwatchKinds> kinds{
        FrameKind{"CWatch Window", "C Watch Window",
                  {c::kAdd, c::kAddPointer, c::kDel, c::kDelAll, c::kSet, c::kCancel, c::kRadix}, 1080, {}},
        FrameKind{"GlobalWindow", "Global Window", {c::kCwatch, c::kCwatchPointer, c::kSet, c::kCancel, c::kRadix},
                  1110, {"Prog:", nullptr}},
        FrameKind{"FileLocal", "File Local Window", {c::kCwatch, c::kCwatchPointer, c::kSet, c::kCancel, c::kRadix},
                  1100, {"Filename:", nullptr}},
        FrameKind{"LocalWindow", "Local Window", {c::kCwatch, c::kCwatchPointer, c::kSet, c::kCancel, c::kRadix}, 1090,
                  {"Func:", nullptr, "Filename:", nullptr}},
    };
    return kinds.at(std::size_t(kind));
}

}  // namespace

namespace qel::host {
const char* cwatchKindName(int kind) { return frameKind(std::clamp(kind, 0, kCwatchKinds - 1)).name; }
}  // namespace qel::host

QMenu* CCwatchFrame::WindowMenu(int kind) {
    static std::array<QMenu*, qel::host::kCwatchKinds> menus{};
    QMenu*& menu = menus.at(std::size_t(kind));
    if (!menu) menu = makeMenu(kind);
    return menu;
}

CCwatchFrame::CCwatchFrame(int kind, QWidget* parent) : CVqbCoreWnd(parent), kind_(kind) {
    const FrameKind& settings = frameKind(kind);
    m_strWndName = QString::fromLatin1(settings.name);
    m_strTitle = QString::fromLatin1(settings.title);
    m_pWindowMenu = WindowMenu(kind);
    m_DefaultButtons = settings.buttons;
    m_nDefaultButtonCount = static_cast<int>(m_DefaultButtons.size());
    m_ButtonTexts = {{c::kAdd, "Add"},       {c::kAddPointer, "Add Pointer"}, {c::kDel, "Delete"},
                     {c::kDelAll, "Delete All"}, {c::kSet, "Set"},          {c::kCancel, "Cancel"},
                     {c::kRadix, "Radix"},   {c::kCwatch, "Cwatch"},         {c::kCwatchPointer, "Cwatch Pointer"},
                     {c::kFont, "Font"},     {c::kLayout, "Layout"},         {c::kSort, "Sort"}};
    m_nImageHeight = 16;
    m_nImageWidth = 16;
    m_dwHelpTopic = settings.help;
}

QLabel* CCwatchFrame::NamePane(int pane) const { return pane >= 0 && pane < 4 ? panes_[pane] : nullptr; }

void CCwatchFrame::Attach(CCwatchCoreView* view) {
    std::vector<QAction*> buttons;
    for (QAction* action : findChildren<QAction*>()) {
        const auto id = action->data().toUInt();
        if (id < 42000 || id > 42809) continue;
        buttons.push_back(action);
        connect(action, &QAction::triggered, this, [kind = kind_, id] {
            if (CCwatchCoreView* current = CCwatchCoreView::ViewOfKind(kind)) current->OnCommand(id);
        });
    }
    auto follow = [view, buttons] {
        for (QAction* action : buttons) action->setEnabled(view->CommandEnabled(action->data().toUInt()));
    };
    connect(view, &CCwatchCoreView::CommandStatesChanged, this, follow);
    follow();

    const FrameKind& settings = frameKind(kind_);
    if (settings.labels.empty() || nameBar_) return;
    // The name bar: borderless panes above the rows.
    auto* layout = qobject_cast<QVBoxLayout*>(view->parentWidget() ? view->parentWidget()->layout() : nullptr);
    if (!layout) return;
    nameBar_ = new QWidget(view->parentWidget());
    nameBar_->setObjectName(QStringLiteral("%1").arg(kind_ == kCwatchGlobal ? 40513 : kind_ == kCwatchFileLocal ? 40512 : 40514));
    auto* row = new QHBoxLayout(nameBar_);
    row->setContentsMargins(2, 1, 2, 1);
    row->setSpacing(4);
    const QFontMetrics metrics(font());
    for (std::size_t pane = 0; pane < settings.labels.size(); ++pane) {
        auto* label = new QLabel(nameBar_);
        label->setFrameShape(QFrame::NoFrame);
        if (settings.labels[pane]) label->setText(QString::fromLatin1(settings.labels[pane]));
        else if (kind_ == kCwatchLocal && pane == 1) label->setMinimumWidth(10 * metrics.averageCharWidth());
        row->addWidget(label);
        panes_[pane] = label;
    }
    row->addStretch(1);
    layout->insertWidget(layout->indexOf(view), nameBar_);
    connect(view, &CCwatchCoreView::PanesChanged, this, [this, view] { ShowPanes(view); });
    ShowPanes(view);
}

void CCwatchFrame::ShowPanes(CCwatchCoreView* view) {
    const auto& panes = view->Model().panes();
    if (panes_[1]) panes_[1]->setText(QString::fromStdString(panes.name));
    if (panes_[3]) panes_[3]->setText(QString::fromStdString(panes.fileName));
}

void CCwatchFrame::TrimWindowMenus() {
    const qel::host::WatchTarget target(qel::host::coreFunctions());
    const std::pair<std::uint32_t, bool> kept[] = {
        {c::kRamMonitorArea, target.serviceInfo(qel::host::kServiceRamMonitorArea) != 0},
        {c::kColour, target.serviceInfo(qel::host::kServiceRamMonitorColour) != 0},
        {c::kClear, target.serviceInfo(qel::host::kServiceRamMonitorClear) != 0},
    };
    for (int kind = 0; kind < qel::host::kCwatchKinds; ++kind) {
        for (QAction* top : WindowMenu(kind)->actions()) {
            if (!top->menu()) continue;
            for (QAction* popup : top->menu()->actions()) {
                if (!popup->menu()) continue;
                for (QAction* item : popup->menu()->actions())
                    for (const auto& [id, keep] : kept)
                        if (!keep && item->data().toUInt() == id) popup->menu()->removeAction(item);
            }
        }
    }
}

CCwatchWnd::CCwatchWnd(QWidget* parent) : CCwatchFrame(kCwatchWatch, parent) {}
CGlobalWnd::CGlobalWnd(QWidget* parent) : CCwatchFrame(kCwatchGlobal, parent) {}
CFlocalWnd::CFlocalWnd(QWidget* parent) : CCwatchFrame(kCwatchFileLocal, parent) {}
CLocalWnd::CLocalWnd(QWidget* parent) : CCwatchFrame(kCwatchLocal, parent) {}

CCwatchView::CCwatchView(QWidget* parent) : CCwatchCoreView(kCwatchWatch, parent) {}
CGlobalView::CGlobalView(QWidget* parent) : CCwatchCoreView(kCwatchGlobal, parent) {}
CFlocalView::CFlocalView(QWidget* parent) : CCwatchCoreView(kCwatchFileLocal, parent) {}
CLocalView::CLocalView(QWidget* parent) : CCwatchCoreView(kCwatchLocal, parent) {}

int AddCWatch(const QString& text) { return qel::host::cwatchFamily().AddCWatch(text.toStdString()); }
int AddCWatchPointer(const QString& text) { return qel::host::cwatchFamily().AddCWatchPointer(text.toStdString()); }
