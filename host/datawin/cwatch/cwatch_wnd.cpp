/*
 * Puts together the frames of four windows that differ only in a kind number: that number picks
 * the name, buttons and help topic from one table, and decides which popups the "&Option" menu
 * gets. A kind's menu is built on first use and then shared, so its items hold no view; they look
 * up the view of their kind when triggered or about to show. Attach joins a frame to its view once
 * the view sits in its layout, and from then on the view's signals keep the tool bar and name bar
 * up to date.
 */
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

namespace cwatch_cmd = qel::host::cwatch_command;
using qel::host::kCwatchFileLocal;
using qel::host::kCwatchGlobal;
using qel::host::kCwatchLocal;
using qel::host::kCwatchWatch;

namespace {

// Registered by constructing a namespace-scope object, so no other code has to name these classes.
// The meta-objects can create a frame or view at run time because each class has a Q_INVOKABLE
// constructor that takes just a parent.
const qel::host::BuiltInWindowRegistration cwatchRegistration{
    {41257, 104, &CCwatchWnd::staticMetaObject, &CCwatchView::staticMetaObject}};
const qel::host::BuiltInWindowRegistration localRegistration{
    {41258, 109, &CLocalWnd::staticMetaObject, &CLocalView::staticMetaObject}};
const qel::host::BuiltInWindowRegistration fileLocalRegistration{
    {41259, 107, &CFlocalWnd::staticMetaObject, &CFlocalView::staticMetaObject}};
const qel::host::BuiltInWindowRegistration globalRegistration{
    {41260, 108, &CGlobalWnd::staticMetaObject, &CGlobalView::staticMetaObject}};
// A function is registered instead of a finished menu: these objects are constructed during static
// initialisation, and a QMenu, being a widget, cannot be made before the QApplication exists.
const qel::host::WindowMenuRegistration cwatchMenu{
    121, [] { return qel::host::commandsOfMenu(CCwatchFrame::WindowMenu(kCwatchWatch)); }};
const qel::host::WindowMenuRegistration localMenu{
    126, [] { return qel::host::commandsOfMenu(CCwatchFrame::WindowMenu(kCwatchLocal)); }};
const qel::host::WindowMenuRegistration fileLocalMenu{
    124, [] { return qel::host::commandsOfMenu(CCwatchFrame::WindowMenu(kCwatchFileLocal)); }};
const qel::host::WindowMenuRegistration globalMenu{
    125, [] { return qel::host::commandsOfMenu(CCwatchFrame::WindowMenu(kCwatchGlobal)); }};

struct CWatchMenuItem {
    std::uint32_t id;
    const char* text;
    const char* prompt;  // status text, then the tool tip after the line break
};

struct CWatchPopup {
    const char* text;
    std::vector<CWatchMenuItem> items;
};

// The command id travels in the action's data, which followCWatchView and TrimWindowMenus read
// back. The prompt "Add C watch point\nAdd" becomes the status text "Add C watch point" and the
// tool tip "Add"; without a line break the tool tip would be empty.
void addCWatchItem(QMenu* menu, int kind, const CWatchMenuItem& item) {
    QAction* action = menu->addAction(QString::fromLatin1(item.text));
    action->setData(item.id);
    const QStringList prompt = QString::fromLatin1(item.prompt).split('\n');
    action->setStatusTip(prompt.value(0));
    action->setToolTip(prompt.value(1));
    // Captures the kind and not a view, because the menu outlives the windows it serves. With no
    // view of the kind the click does nothing.
    QObject::connect(action, &QAction::triggered, action, [kind, id = item.id] {
        if (CCwatchCoreView* view = CCwatchCoreView::ViewOfKind(kind)) view->OnCommand(id);
    });
}

// Before a popup shows, its items take the view's states.
void followCWatchView(QMenu* popup, int kind) {
    QObject::connect(popup, &QMenu::aboutToShow, popup, [popup, kind] {
        CCwatchCoreView* view = CCwatchCoreView::ViewOfKind(kind);
        for (QAction* action : popup->actions()) {
            // Submenu entries and separators carry no command id. Treated as items they would read
            // as id 0, and a popup's own entry could be greyed out by the view's answer.
            if (action->isSeparator() || action->menu()) continue;
            const auto id = action->data().toUInt();
            // Without a view of the kind every command is greyed.
            action->setEnabled(view && view->CommandEnabled(id));
            const bool cwatchCheckable = id == cwatch_cmd::kDisplayString || id == cwatch_cmd::kRamMonitorEnable;
            action->setCheckable(cwatchCheckable);
            if (cwatchCheckable) action->setChecked(view && view->CommandChecked(id));
        }
    });
}

// The result is nested bar, "&Option", popup, item, and TrimWindowMenus walks exactly these
// levels, so a change of depth here must be made there too. The bar has no parent; WindowMenu
// keeps the pointer.
QMenu* makeCWatchMenu(int kind) {
    auto* bar = new QMenu;
    QMenu* option = bar->addMenu(QStringLiteral("&Option"));
    followCWatchView(option, kind);
    addCWatchItem(option, kind, {cwatch_cmd::kFont, "&Font...", "Change display font\nFont"});
    const bool cwatch = kind == kCwatchWatch;
    std::vector<CWatchPopup> popups;
    // Rows can be added and deleted only in the C watch. The other kinds offer to pass their
    // selected variable on to it instead.
    if (cwatch)
        popups.push_back({"&Watch",
                          {{cwatch_cmd::kAdd, "&Add", "Add C watch point\nAdd"},
                           {cwatch_cmd::kAddPointer, "Add &Pointer", "Add C watch point as a pointer\nAdd Pointer"},
                           {cwatch_cmd::kDel, "&Del", "Delete selected C watch point\nDelete"},
                           {cwatch_cmd::kSet, "&Set...", "Set new data to selected variable\nSet"},
                           {cwatch_cmd::kCancel, "&Cancel", "Cancel the selection\nCancel"},
                           {cwatch_cmd::kDelAll, "De&l All...", "Delete all C watch points\nDelete All"}}});
    else
        popups.push_back({"&Watch",
                          {{cwatch_cmd::kCwatch, "&Cwatch", "Add selected variable to the C watch\nCwatch"},
                           {cwatch_cmd::kCwatchPointer, "Cwatch &Pointer", "Add selected variable to the C watch as a pointer\nCwatch Pointer"},
                           {cwatch_cmd::kSet, "&Set...", "Set new data to selected variable\nSet"},
                           {cwatch_cmd::kCancel, "C&ancel", "Cancel the selection\nCancel"}}});
    popups.push_back({"&View",
                      {{cwatch_cmd::kRadix, "&Radix", "Change radix (toggle)\nRadix"},
                       {cwatch_cmd::kLayout, "&Layout", "Show/Hide types\nLayout"},
                       {cwatch_cmd::kSort, "&Sort", "Sort by expression\nSort"},
                       {cwatch_cmd::kDisplayString, "&Display String", "Show the strings character pointers point to\nString"}}});
    // The local window gets no RAM monitor popup, so TrimWindowMenus finds nothing to take out of
    // its menu.
    if (kind != kCwatchLocal)
        popups.push_back({"&RAM Monitor",
                          {{cwatch_cmd::kRamMonitorEnable, "&Enable", "Show values from the RAM monitor\nEnable"},
                           {cwatch_cmd::kRamMonitorArea, "&RAM Monitor Area...", "Set RAM Monitor base address\nBase"},
                           {cwatch_cmd::kColour, "&Color...", "Change RAM Monitor attribute color\nColor"},
                           {cwatch_cmd::kSampling, "&Sampling Period...", "Set RAM Monitor sampring period\nSampling"},
                           {cwatch_cmd::kClear, "C&lear", "Clear\nClear"}}});
    for (const auto& popup : popups) {
        QMenu* sub = option->addMenu(QString::fromLatin1(popup.text));
        // Each popup needs its own hook, since a QMenu emits aboutToShow for itself only and the
        // one on "&Option" does not cover its submenus.
        followCWatchView(sub, kind);
        for (const auto& item : popup.items) addCWatchItem(sub, kind, item);
    }
    return bar;
}

struct CWatchFrameKind {
    const char* name;
    const char* title;
    std::vector<std::uint32_t> buttons;
    std::uint32_t help;
    std::vector<const char*> labels;  // the name bar's label panes, by pane
};

// The kind is the index, so the entries must stand in the order of the kind constants; a kind
// outside the array makes at() throw. In the labels a null marks a pane whose text comes from the
// view: the local window has "Func:" in pane 0, the name in 1, "Filename:" in 2 and the file name
// in 3.
const CWatchFrameKind& cwatchFrameKind(int kind) {
    static const std::array<CWatchFrameKind, qel::host::kCwatchKinds> kinds{
        CWatchFrameKind{"CWatch Window", "C Watch Window",
                  {cwatch_cmd::kAdd, cwatch_cmd::kAddPointer, cwatch_cmd::kDel, cwatch_cmd::kDelAll, cwatch_cmd::kSet, cwatch_cmd::kCancel, cwatch_cmd::kRadix}, 1080, {}},
        CWatchFrameKind{"GlobalWindow", "Global Window", {cwatch_cmd::kCwatch, cwatch_cmd::kCwatchPointer, cwatch_cmd::kSet, cwatch_cmd::kCancel, cwatch_cmd::kRadix},
                  1110, {"Prog:", nullptr}},
        CWatchFrameKind{"FileLocal", "File Local Window", {cwatch_cmd::kCwatch, cwatch_cmd::kCwatchPointer, cwatch_cmd::kSet, cwatch_cmd::kCancel, cwatch_cmd::kRadix},
                  1100, {"Filename:", nullptr}},
        CWatchFrameKind{"LocalWindow", "Local Window", {cwatch_cmd::kCwatch, cwatch_cmd::kCwatchPointer, cwatch_cmd::kSet, cwatch_cmd::kCancel, cwatch_cmd::kRadix}, 1090,
                  {"Func:", nullptr, "Filename:", nullptr}},
    };
    return kinds.at(std::size_t(kind));
}

}  // namespace

namespace qel::host {
// Clamped, unlike the other uses of the table, so a stray kind gives a name and no exception: -1
// yields "CWatch Window".
const char* cwatchKindName(int kind) { return cwatchFrameKind(std::clamp(kind, 0, kCwatchKinds - 1)).name; }
}  // namespace qel::host

// One menu per kind, shared by the registration above, the frames and TrimWindowMenus, so a change
// made through one shows in all. The reference into the static array is what makes the new menu
// stay for the next call.
QMenu* CCwatchFrame::WindowMenu(int kind) {
    static std::array<QMenu*, qel::host::kCwatchKinds> menus{};
    QMenu*& menu = menus.at(std::size_t(kind));
    if (!menu) menu = makeCWatchMenu(kind);
    return menu;
}

CCwatchFrame::CCwatchFrame(int kind, QWidget* parent) : CVqbCoreWnd(parent), kind_(kind) {
    const CWatchFrameKind& settings = cwatchFrameKind(kind);
    m_strWndName = QString::fromLatin1(settings.name);
    m_strTitle = QString::fromLatin1(settings.title);
    m_pWindowMenu = WindowMenu(kind);
    m_DefaultButtons = settings.buttons;
    m_nDefaultButtonCount = static_cast<int>(m_DefaultButtons.size());
    // One text table serves all kinds: it covers every default button above, and also Font, Layout
    // and Sort, which no kind has by default.
    m_ButtonTexts = {{cwatch_cmd::kAdd, "Add"},       {cwatch_cmd::kAddPointer, "Add Pointer"}, {cwatch_cmd::kDel, "Delete"},
                     {cwatch_cmd::kDelAll, "Delete All"}, {cwatch_cmd::kSet, "Set"},          {cwatch_cmd::kCancel, "Cancel"},
                     {cwatch_cmd::kRadix, "Radix"},   {cwatch_cmd::kCwatch, "Cwatch"},         {cwatch_cmd::kCwatchPointer, "Cwatch Pointer"},
                     {cwatch_cmd::kFont, "Font"},     {cwatch_cmd::kLayout, "Layout"},         {cwatch_cmd::kSort, "Sort"}};
    m_nImageHeight = 16;
    m_nImageWidth = 16;
    m_dwHelpTopic = settings.help;
}

// Null for a pane number outside 0 to 3, for a pane the kind lacks, and for every pane until
// Attach has built the name bar.
QLabel* CCwatchFrame::NamePane(int pane) const { return pane >= 0 && pane < 4 ? panes_[pane] : nullptr; }

// The tool bar's actions must already be children of the frame, because they are collected once
// here; one added later would be neither connected nor enabled and disabled with the view.
void CCwatchFrame::Attach(CCwatchCoreView* view) {
    std::vector<QAction*> buttons;
    for (QAction* action : findChildren<QAction*>()) {
        const auto id = action->data().toUInt();
        // Picks the window's commands out of all the frame's actions. An action without data reads
        // as 0 and is passed over.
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
    // The signal reports only later changes, so the buttons take their first state here.
    follow();

    const CWatchFrameKind& settings = cwatchFrameKind(kind_);
    if (settings.labels.empty() || nameBar_) return;
    // The name bar: borderless panes above the rows.
    auto* layout = qobject_cast<QVBoxLayout*>(view->parentWidget() ? view->parentWidget()->layout() : nullptr);
    // The bar can only be placed in a vertical layout that holds the view; with any other parent
    // the window goes without one and its panes stay null.
    if (!layout) return;
    nameBar_ = new QWidget(view->parentWidget());
    nameBar_->setObjectName(QStringLiteral("%1").arg(kind_ == kCwatchGlobal ? 40513 : kind_ == kCwatchFileLocal ? 40512 : 40514));
    auto* row = new QHBoxLayout(nameBar_);
    row->setContentsMargins(2, 1, 2, 1);
    row->setSpacing(4);
    const QFontMetrics metrics(font());
    // Pane numbers follow the label table, which lets ShowPanes address them by fixed index. Only
    // the local window's function name gets a minimum width, ten average characters, so at 7
    // pixels each it keeps 70 even while empty.
    for (std::size_t pane = 0; pane < settings.labels.size(); ++pane) {
        auto* label = new QLabel(nameBar_);
        label->setFrameShape(QFrame::NoFrame);
        if (settings.labels[pane]) label->setText(QString::fromLatin1(settings.labels[pane]));
        else if (kind_ == kCwatchLocal && pane == 1) label->setMinimumWidth(10 * metrics.averageCharWidth());
        row->addWidget(label);
        panes_[pane] = label;
    }
    row->addStretch(1);
    // Inserting at the view's own index moves the view down one place, so the bar lands directly
    // above the rows.
    layout->insertWidget(layout->indexOf(view), nameBar_);
    connect(view, &CCwatchCoreView::PanesChanged, this, [this, view] { ShowPanes(view); });
    ShowPanes(view);
}

// Global and file-local windows have two panes, so panes_[3] is null there and the file name is
// not shown.
void CCwatchFrame::ShowPanes(CCwatchCoreView* view) {
    const auto& panes = view->Model().panes();
    if (panes_[1]) panes_[1]->setText(QString::fromStdString(panes.name));
    if (panes_[3]) panes_[3]->setText(QString::fromStdString(panes.fileName));
}

// Asks the target about three RAM monitor commands and takes those answered with 0 out of the
// shared menus, building any menu not yet made. Nothing here puts an item back once removed.
void CCwatchFrame::TrimWindowMenus() {
    const qel::host::WatchTarget target(qel::host::coreFunctions());
    const std::pair<std::uint32_t, bool> kept[] = {
        {cwatch_cmd::kRamMonitorArea, target.serviceInfo(qel::host::kServiceRamMonitorArea) != 0},
        {cwatch_cmd::kColour, target.serviceInfo(qel::host::kServiceRamMonitorColour) != 0},
        {cwatch_cmd::kClear, target.serviceInfo(qel::host::kServiceRamMonitorClear) != 0},
    };
    for (int kind = 0; kind < qel::host::kCwatchKinds; ++kind) {
        for (QAction* top : WindowMenu(kind)->actions()) {
            if (!top->menu()) continue;
            for (QAction* popup : top->menu()->actions()) {
                if (!popup->menu()) continue;
                // actions() returns a copy of the list, so removing an item from the menu does not
                // disturb the loop.
                for (QAction* item : popup->menu()->actions())
                    for (const auto& [id, keep] : kept)
                        if (!keep && item->data().toUInt() == id) popup->menu()->removeAction(item);
            }
        }
    }
}

// A window's frame and view must be given the same kind: menu items and tool buttons reach the
// view by that number, not by a pointer.
CCwatchWnd::CCwatchWnd(QWidget* parent) : CCwatchFrame(kCwatchWatch, parent) {}
CGlobalWnd::CGlobalWnd(QWidget* parent) : CCwatchFrame(kCwatchGlobal, parent) {}
CFlocalWnd::CFlocalWnd(QWidget* parent) : CCwatchFrame(kCwatchFileLocal, parent) {}
CLocalWnd::CLocalWnd(QWidget* parent) : CCwatchFrame(kCwatchLocal, parent) {}

CCwatchView::CCwatchView(QWidget* parent) : CCwatchCoreView(kCwatchWatch, parent) {}
CGlobalView::CGlobalView(QWidget* parent) : CCwatchCoreView(kCwatchGlobal, parent) {}
CFlocalView::CFlocalView(QWidget* parent) : CCwatchCoreView(kCwatchFileLocal, parent) {}
CLocalView::CLocalView(QWidget* parent) : CCwatchCoreView(kCwatchLocal, parent) {}

// The text goes over as UTF-8, the encoding ShowPanes also assumes when it reads names back.
int AddCWatch(const QString& text) { return qel::host::cwatchFamily().AddCWatch(text.toStdString()); }
int AddCWatchPointer(const QString& text) { return qel::host::cwatchFamily().AddCWatchPointer(text.toStdString()); }
