/*
 * Surrounds the task list and the source view with one window and passes commands from the menu
 * and the tool bar to whichever of them serves the id. `State` decides whether a command may run;
 * `OnCommand` asks it again and then follows `routeOf` to the frame, the list or the source pane.
 * `OnCreateClient` has to run before the panes can answer, as until then their commands read as
 * disabled. Both panes share one font, which `readFont` loads and an accepted close writes back.
 */
#include "addins/rtos/taskpause/kn_tsk_pause_wnd.h"

#include "addins/rtos/library/rtos_library.h"
#include "addins/rtos/taskpause/kn_tsk_pause_view.h"
#include "addins/rtos/taskpause/kn_tsk_src_view.h"
#include "addins/rtos/taskpause/task_pause_commands.h"
#include "host/frame/app/held_close.h"
#include "host/frame/app/vqb_core_app.h"
#include "host/frame/dialogs/window_disabler.h"
#include "host/frame/views/fixed_font.h"
#include "host/frame/views/font_description.h"
#include "host/frame/views/option_menu.h"
#include "host/frame/views/sizer_bar.h"
#include "host/srcwin/source_view_commands.h"
#include "platform/system/tick_count.h"

#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QMenu>
#include <QVBoxLayout>

using namespace qel::rtos;
namespace cmd = qel::srcwin::cmd;

namespace {

struct Item {
    std::uint32_t id;  // 0: a separator
    const char* text;
};

// The menu is built once and serves whichever task-pause window is in front, so the frame is
// looked up at the moment of use. The cast gives null when the active subwindow is of another kind
// or there is none, and callers must test for it.
CKnTskPauseWnd* activeFrame() {
    QMdiArea* area = vqbApp().GetMDIClient();
    return area ? qobject_cast<CKnTskPauseWnd*>(area->activeSubWindow()) : nullptr;
}

void addItems(QMenu* menu, std::initializer_list<Item> items) {
    for (const Item& item : items) {
        if (item.id == 0) {
            menu->addSeparator();
            continue;
        }
        QAction* action = menu->addAction(QString::fromLatin1(item.text));
        action->setData(item.id);
        // The id is captured by value because the initializer list, and `item` with it, is gone by
        // the time the action is triggered.
        QObject::connect(action, &QAction::triggered, action, [id = item.id] {
            if (CKnTskPauseWnd* frame = activeFrame()) frame->OnCommand(id);
        });
    }
    // States are taken again each time the menu opens, as the kernel, the selection or the active
    // window may have changed since. Separators and entries that open a submenu are passed over;
    // with no task-pause window in front the rest are disabled.
    QObject::connect(menu, &QMenu::aboutToShow, menu, [menu] {
        CKnTskPauseWnd* frame = activeFrame();
        for (QAction* action : menu->actions()) {
            if (action->isSeparator() || action->menu()) continue;
            const auto state = frame ? frame->State(action->data().toUInt()) : CVqbCoreWnd::CommandState{false, false};
            action->setEnabled(state.enabled);
            // An entry that was checked stays checkable for this pass so that the next line can
            // clear its mark. If it was checked last time and is not now, it loses the mark here
            // and becomes uncheckable at the next opening.
            action->setCheckable(state.checked || action->isChecked());
            action->setChecked(state.checked);
        }
    });
}

}  // namespace

QMenu* CKnTskPauseWnd::OptionMenu() {
    static QMenu* menu = [] {
        auto* bar = new QMenu;
        QMenu* option = bar->addMenu(QStringLiteral("&Option"));
        addItems(option, {{cmd::kFont, "&Font..."},
                          {0, ""},
                          {tp_command::kGo, "&Go"},
                          {tp_command::kCome, "&Come"},
                          {tp_command::kPause, "&Pause"},
                          {0, ""},
                          {cmd::kTab, "&TAB..."},
                          {cmd::kColor, "&Color..."},
                          {cmd::kView, "&View..."}});
        QMenu* view = option->addMenu(QStringLiteral("V&iew"));
        addItems(view, {{cmd::kViewSource, "&Source..."},
                        {cmd::kViewAddress, "&Address..."},
                        {cmd::kViewPC, "&Program Counter"}});
        QMenu* mode = option->addMenu(QStringLiteral("&Mode"));
        addItems(mode, {{cmd::kMode, "Mode"},
                        {cmd::kSourceMode, "&Source Mode"},
                        {cmd::kMixMode, "&Mix Mode"},
                        {cmd::kDisasmMode, "&Disasm Mode"}});
        QMenu* layout = option->addMenu(QStringLiteral("&Layout"));
        addItems(layout, {{cmd::kLineArea, "&Line Area"},
                          {cmd::kAddressArea, "&Address Area"},
                          {cmd::kCodeArea, "&Code Area"}});
        addItems(option, {{0, ""}, {cmd::kOpenEditor, "&Editor"}});
        return bar;
    }();
    return menu;
}

CKnTskPauseWnd::CKnTskPauseWnd(QWidget* parent) : CSrcWnd(parent), kernel_(std::make_unique<TaskPauseKernel>()) {
    setKind(QStringLiteral("KnTskPauseWindow"), QStringLiteral("KN Task Pause Window"));
    m_pWindowMenu = OptionMenu();
    m_dwHelpTopic = 3050;
    // A pane's file that cannot be read after a load keeps the window.
    m_bCloseOnMissingFile = 0;
    m_DefaultButtons = {tp_command::kGo, tp_command::kCome, tp_command::kPause, 0, cmd::kView, 0,
                        cmd::kSourceMode, cmd::kMixMode, cmd::kDisasmMode};
    m_nDefaultButtonCount = static_cast<int>(m_DefaultButtons.size());
    m_ButtonTexts = {{tp_command::kGo, "Go"},     {tp_command::kCome, "Come"}, {tp_command::kPause, "Pause"},
                     {cmd::kView, "View"},        {cmd::kSourceMode, "Source"}, {cmd::kMixMode, "Mix"},
                     {cmd::kDisasmMode, "Disasm"}};
    m_nImageHeight = 16;
    m_nImageWidth = 16;

    // A request to the kernel waits a time unit a try; the user interface
    // stays alive meanwhile with everything but it disabled, as under a
    // stop dialog.
    kernel_->setWait([this](std::uint32_t milliseconds) {
        qel::host::WindowDisabler disabled;
        disabled.disable(qel::host::mainWindowOf(nullptr));
        disabled.disable(this);
        const std::uint32_t start = qel::system::tickCount();
        const qel::host::WorkBelowLoop below;
        // Key and mouse events are held back by the flag, while paints and timers are handled. A
        // wait of 0 milliseconds leaves the loop before the first pass, and the one-millisecond
        // sleep keeps it from taking a whole processor.
        while (qel::system::tickCount() - start < milliseconds) {
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
            qel::system::sleepMs(1);
        }
    });

    bar_ = new QWidget;
    bar_->setObjectName(QStringLiteral("735"));
    auto* row = new QHBoxLayout(bar_);
    row->setContentsMargins(4, 2, 4, 2);
    row->addWidget(new QLabel(QStringLiteral("Selected Task:"), bar_));
    selected_ = new QLineEdit(bar_);
    selected_->setObjectName(QStringLiteral("4162"));
    selected_->setReadOnly(true);
    row->addWidget(selected_, 1);
    bar_->setStyleSheet(QStringLiteral("#735 { border-bottom: 1px solid palette(mid); }"));
    bar_->hide();
    if (auto* layout = qobject_cast<QVBoxLayout*>(widget() ? widget()->layout() : nullptr)) layout->insertWidget(0, bar_);
    readFont();
    connect(this, &QMdiSubWindow::aboutToActivate, this, [this] { connectButtons(); });
}

CKnTskPauseWnd::~CKnTskPauseWnd() = default;

CKnTskPauseView* CKnTskPauseWnd::ListPane() const { return list_; }
CKnTskSrcView* CKnTskPauseWnd::SourcePane() const { return source_; }
void CKnTskPauseWnd::RegisterSourcePane(CKnTskSrcView* pane) { source_ = pane; }

void CKnTskPauseWnd::readFont() {
    // The sources are read from general to particular into the same `font_`: the host's
    // fixed-pitch font, the library's font, then the one kept for this window. With the library
    // unbound the first one stands.
    font_ = qel::host::descriptionFromFont(qel::host::fixedPitchFont());
    if (!rtosLibrary().bound()) return;
    std::int32_t points = 0;
    rtosCore().ENV_Read_Font(&font_, &points);
    QString section;
    QString key;
    // The Initial names are used only while the application is starting and resuming; `writeFont`
    // fills them at quit so that they are there for this read.
    if (vqbApp().IsInitial() && vqbApp().IsResume()) Get_SectionKeyName_for_Initial(section, key);
    else Get_SectionKeyName_for_NotInitial(section, key);
    rtosCore().ENV_Read_PrivateFont2(section.toLocal8Bit().constData(), (key + "Font").toLocal8Bit().constData(), &font_,
                                     &points);
}

void CKnTskPauseWnd::writeFont() {
    if (fontWritten_ || !rtosLibrary().bound()) return;
    fontWritten_ = true;
    QString section;
    QString key;
    Get_SectionKeyName_for_NotInitial(section, key);
    rtosCore().ENV_Write_PrivateFont2(section.toLocal8Bit().constData(), (key + "Font").toLocal8Bit().constData(),
                                      font_, 0);
    if (!vqbApp().IsInitial() && vqbApp().GetQuitFlag() == 1) {
        Get_SectionKeyName_for_Initial(section, key);
        rtosCore().ENV_Write_PrivateFont2(section.toLocal8Bit().constData(), (key + "Font").toLocal8Bit().constData(),
                                          font_, 0);
    }
}

bool CKnTskPauseWnd::OnCreateClient(CKnTskPauseView* list) {
    // A second call changes nothing and reports success; a null list fails before anything has
    // been touched.
    if (splitter_) return true;
    if (!list) return false;
    kernel_->SetDocument(vqbApp().GetDocument());
    list_ = list;
    // Read now, because adding the list to the splitter below gives it a new parent.
    QWidget* body = list->parentWidget();
    auto* layout = body ? body->layout() : nullptr;
    splitter_ = new CSizerBar(Qt::Horizontal);
    splitter_->setObjectName(QStringLiteral("TaskPauseSplitter"));
    splitter_->setChildrenCollapsible(false);
    // `replaceWidget` hands back the list's old layout item, which the caller owns; deleting it
    // leaves the list widget itself alive. The splitter must be inside the window before the
    // source pane is made, since that pane's constructor climbs its parents to find this frame and
    // register.
    if (layout) delete layout->replaceWidget(list, splitter_);
    splitter_->addWidget(list);
    auto* source = new CKnTskSrcView(splitter_);
    splitter_->addWidget(source);
    if (!source_) source_ = source;
    const int width = this->width();
    // A width of 1000 gives 400 and 600.
    splitter_->setSizes({width * 40 / 100, width * 60 / 100});
    source->SetFont(font_);
    return list_ && source_;
}

void CKnTskPauseWnd::ShowSelectedTaskBar() { bar_->show(); }
void CKnTskPauseWnd::HideSelectedTaskBar() { bar_->hide(); }
void CKnTskPauseWnd::SetSelectedTaskText(const QString& text) { selected_->setText(text); }
QString CKnTskPauseWnd::SelectedTaskText() const { return selected_->text(); }

CVqbCoreWnd::CommandState CKnTskPauseWnd::State(std::uint32_t id) {
    // A version of 0 disables everything, Font included, before any routing.
    if (kernel_->GetKernelVersion() == 0) return {false, false};
    switch (routeOf(id)) {
        case PauseRoute::Frame: return {true, false};
        case PauseRoute::List: return list_ ? list_->State(id) : CommandState{false, false};
        case PauseRoute::Source: {
            if (!source_) return {false, false};
            CommandState state = source_->PaneCommandState(id);
            // Only the enabled part is overridden; the check mark stays as the pane reported it.
            if (alwaysEnabled(id)) state.enabled = true;
            return state;
        }
        case PauseRoute::None: break;
    }
    return {false, false};
}

void CKnTskPauseWnd::OnCommand(std::uint32_t id) {
    // Asked again here because the button or entry may show a state taken some time ago.
    if (!State(id).enabled) return;
    switch (routeOf(id)) {
        case PauseRoute::Frame: OnFont(); return;
        case PauseRoute::List:
            if (list_) list_->OnCommand(id);
            return;
        case PauseRoute::Source:
            if (source_) source_->OnCommand(id);
            return;
        case PauseRoute::None: return;
    }
}

void CKnTskPauseWnd::RefreshCommandStates() {
    for (QAction* action : findChildren<QAction*>()) {
        // `findChildren` also descends into child widgets, so the parent test limits this to
        // actions the frame itself holds.
        if (action->parent() != this) continue;
        const auto id = action->data().toUInt();
        if (routeOf(id) == PauseRoute::None) continue;
        const CommandState state = State(id);
        action->setEnabled(state.enabled);
        action->setCheckable(state.checked || action->isChecked());
        action->setChecked(state.checked);
    }
}

void CKnTskPauseWnd::connectButtons() {
    // Later activations return here, so the rewiring and the refresh below happen once a window.
    if (buttonsConnected_) return;
    buttonsConnected_ = true;
    for (QAction* action : findChildren<QAction*>()) {
        const auto id = action->data().toUInt();
        if (action->parent() != this || routeOf(id) == PauseRoute::None) continue;
        // The source window's frame connects its range of ids to a source
        // view that this window does not have as its view; this one's
        // commands go through the routing alone.
        disconnect(action, &QAction::triggered, this, nullptr);
        connect(action, &QAction::triggered, this, [this, id] { OnCommand(id); });
    }
    RefreshCommandStates();
}

void CKnTskPauseWnd::OnFont() {
    qel::FontDescription start = font_;
    const auto chosen = vqbApp().Prompt().chooseFont(start);
    // A cancelled dialog leaves `font_` and both panes as they are. A chosen font reaches the
    // settings only when the window closes.
    if (!chosen) return;
    font_ = chosen->font;
    if (list_) list_->SetFont(font_);
    if (source_) source_->SetFont(font_);
}

void CKnTskPauseWnd::closeEvent(QCloseEvent* event) {
    if (source_) source_->saveSettings();
    if (list_) list_->SaveSettings();
    CSrcWnd::closeEvent(event);
    // Left until the base class has accepted: a refused close must not use up the single write, or
    // a font chosen afterwards would be lost.
    if (event->isAccepted()) writeFont();
}
