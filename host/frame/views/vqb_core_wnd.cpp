/*
 * Frames a data window as an MDI child whose body stacks an optional tool bar over one view.
 * OnCreate registers the kind, builds the tool bar and reads the saved state; OnDestroy writes it
 * back once, whether the close event or the destructor comes first. In between, move and resize
 * events keep the normal rectangle current, activation moves the window's popup in and out of the
 * main menu bar, and the tool bar commands change one style record. State is saved in a section
 * per kind and, at quit, also under a numbered key per window for the next session to resume.
 */
#include "host/frame/views/vqb_core_wnd.h"

#include "host/frame/views/vqb_tool_bar.h"

#include "platform/ui/ui_services.h"
#include "host/frame/profile/profile_functions.h"
#include "host/frame/toolbar/toolbar_context_menu.h"
#include "host/frame/toolbar/toolbar_layout.h"
#include "host/frame/app/frame_count.h"
#include "host/frame/app/held_close.h"
#include "host/frame/app/vqb_core_app.h"
#include "host/frame/views/dropped_files.h"
#include "host/frame/views/menu_merge.h"
#include "host/frame/views/option_menu.h"
#include "host/frame/views/screen_limit.h"
#include "platform/window/window_registry.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDropEvent>
#include <QGuiApplication>
#include <QMainWindow>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QScreen>
#include <QStyle>
#include <QToolBar>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdlib>
#include <typeinfo>

using namespace qel::host;
using qel::Rect;

// Shared by all frames: styleChanged stores the latest choice here, and readKindStyle and
// ResumeWnd fall back to it.
int CVqbCoreWnd::m_bPrevBarFlat = 0;
int CVqbCoreWnd::m_bPrevBarLabel = 1;
int CVqbCoreWnd::m_bPrevBarList = 1;
// Gives the window id a file belongs to. While it is unset, dropEvent passes dropped files to the
// main window.
std::function<std::int32_t(const QString&)> CVqbCoreWnd::windowIdForFile;

namespace {

constexpr const char* kResumeSection = "Resume";

// Callers take empty text as nothing saved, so a missing key and an empty value count alike.
std::string profileText(const QString& section, const QString& key) {
    return AfxGetProfileString(section.toLocal8Bit().constData(), key.toLocal8Bit().constData(),
                               "");
}

int profileInt(const QString& section, const char* key, int fallback) {
    return int(AfxGetProfileInt(section.toLocal8Bit().constData(), key, fallback, nullptr));
}

void writeText(const QString& section, const QString& key, const std::string& value) {
    AfxWriteProfileString(section.toLocal8Bit().constData(), key.toLocal8Bit().constData(),
                          value.c_str(), nullptr);
}

void writeInt(const QString& section, const char* key, int value) {
    AfxWriteProfileInt(section.toLocal8Bit().constData(), key, value, nullptr);
}

std::string pairText(int a, int b) { return std::to_string(a) + "," + std::to_string(b); }

// While this is false a new window may read the session's numbered entries; they are written only
// once it is true.
bool startupOver() { return vqbApp().IsInitial() == 0; }

// The frame a view of the document lives in, if it is a data window's.
CVqbCoreWnd* frameOf(CVqbDocView* view) {
    // The cast crosses from the document's view interface to the widget side of the same object; a
    // view that is no widget gives null and so no frame.
    auto* widget = dynamic_cast<QWidget*>(view);
    for (QWidget* parent = widget ? widget->parentWidget() : nullptr; parent;
         parent = parent->parentWidget()) {
        if (auto* frame = qobject_cast<CVqbCoreWnd*>(parent)) return frame;
    }
    return nullptr;
}

// The static empty list lets callers loop without asking whether there is a document.
const std::vector<CVqbDocView*>& documentViews() {
    static const std::vector<CVqbDocView*> none;
    const CVqbDoc* document = vqbApp().GetDocument();
    return document ? document->Views() : none;
}
bool quitting() { return vqbApp().GetQuitFlag() != 0; }

}  // namespace

CVqbCoreWnd::CVqbCoreWnd(QWidget* parent) : QMdiSubWindow(parent) {
    // A QMdiSubWindow holds a single widget, so the tool bar and the view share this body.
    body_ = new QWidget;  // owned by the frame once set as its widget
    auto* layout = new QVBoxLayout(body_);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    setWidget(body_);
    setAcceptDrops(true);
    // The menu merge on activation and the held-back normal rectangle both depend on this signal.
    connect(this, &QMdiSubWindow::windowStateChanged, this, &CVqbCoreWnd::onWindowStateChanged);
}

// A window deleted without a close event saves its state here; after a close the call returns at
// once.
CVqbCoreWnd::~CVqbCoreWnd() { OnDestroy(); }

void CVqbCoreWnd::SetView(QWidget* view) {
    // Deleting later lets the old view finish any code of its own that is still running. The
    // stretch of 1 below gives the new view the height the tool bar leaves.
    if (view_) view_->deleteLater();
    view_ = view;
    if (view) static_cast<QVBoxLayout*>(body_->layout())->addWidget(view, 1);
}

void CVqbCoreWnd::Get_SectionKeyName_for_Initial(QString& section, QString& key) {
    section = QString::fromLatin1(kResumeSection);
    // The second window of a kind named Code gets the key Code2, to which the callers add
    // "Placement" or "TBState".
    key = m_strWndName + QString::number(GetWindowNumber());
}

void CVqbCoreWnd::Get_SectionKeyName_for_NotInitial(QString& section, QString& key) const {
    section = m_strWndName;
    key = m_strWndName;
}

bool CVqbCoreWnd::HasSavedSize() {
    if (vqbApp().IsInitial()) {
        // Start-up without a resume answers true although nothing was looked up, which keeps
        // FitToFormUnlessSaved from shrinking the window.
        if (!vqbApp().IsResume()) return true;
        QString section, key;
        Get_SectionKeyName_for_Initial(section, key);
        return !profileText(section, key + "Placement").empty();
    }
    return !profileText(m_strWndName, "WindowSize").empty();
}

void CVqbCoreWnd::FitToFormUnlessSaved() {
    if (HasSavedSize()) return;
    const QSize wanted = sizeHint();
    // The frame only ever shrinks here: 600 by 400 with a hint of 500 by 450 becomes 500 by 400.
    resize(std::min(width(), wanted.width()), std::min(height(), wanted.height()));
}

int CVqbCoreWnd::GetWindowNumber() {
    // A number once kept stays, so the window's session key does not shift when others of its kind
    // close. OnDestroy drops it at quit to have it counted again.
    if (windowNumber_ >= 0) return windowNumber_;
    // Frames of the document's views, each once; a destroyed window has
    // emptied its kind and no longer counts.
    std::vector<const CVqbCoreWnd*> frames;
    for (CVqbDocView* view : documentViews()) {
        const CVqbCoreWnd* frame = frameOf(view);
        if (frame && std::find(frames.begin(), frames.end(), frame) == frames.end())
            frames.push_back(frame);
    }
    // A window asked before it is made (a kind that reads its settings
    // while it is built) counts itself ahead; only the number of a made
    // window is kept.
    const QString& kind = registeredKind_.isEmpty() ? m_strWndName : registeredKind_;
    // Frames not yet made or already destroyed have an empty registered kind, so an empty name
    // must not match them.
    const int count = int(std::count_if(frames.begin(), frames.end(), [&kind](const CVqbCoreWnd* f) {
        return !kind.isEmpty() && f->registeredKind_ == kind;
    }));
    // A window not yet made is missing from the count: with two made ones of its kind it answers
    // 3. A destroyed one adds nothing for itself.
    if (registeredKind_.isEmpty()) return destroyed_ ? count : count + 1;
    windowNumber_ = count;
    return windowNumber_;
}

// Returns 0, or -1 when the tool bar could not be made. The kind is registered first because
// ResumeWnd needs the window's number for its key, and the tool bar is built before the restoring
// steps, which set its style.
int CVqbCoreWnd::OnCreate() {
    // Counted among the windows of its kind while it exists.
    registeredKind_ = m_strWndName;
    if (m_nDefaultButtonCount != 0 && !createToolBar()) return -1;
    setWindowTitle(m_strTitle);
    changeButtonSize();

    // In a start-up without a resume neither branch runs, and the window keeps the geometry it
    // already has.
    if (vqbApp().IsInitial() && vqbApp().IsResume()) {
        ResumeWnd();
    } else if (startupOver()) {
        restoreFromKindSection();
    }
    // Read last, so for a window with a tool bar the kind's section has the final word on the
    // style, even after ResumeWnd has set one.
    readKindStyle();
    return 0;
}

bool CVqbCoreWnd::createToolBar() {
    toolBar_ = new CVqbToolBar;  // owned by the frame's body
    toolBar_->setObjectName(QStringLiteral("ChildToolBar%1").arg(kToolBarId));
    toolBar_->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(toolBar_, &QToolBar::customContextMenuRequested, this, [this](const QPoint& at) {
        if (QMenu* menu = ToolBarContextMenu()) menu->popup(toolBar_->mapToGlobal(at));
    });
    static_cast<QVBoxLayout*>(body_->layout())->insertWidget(0, toolBar_);
    // Each command of the catalogue gets an action, shown or not, so that a later arrangement can
    // bring it in without making it anew.
    for (const ToolBarCommand& command : ToolBarCatalogue()) {
        auto* action = new QAction(QString::fromStdString(command.label), this);
        action->setData(command.id);
        toolBar_->SetButtonText(action, command.id, QString::fromStdString(command.label));
        buttonActions_[command.id] = action;
    }
    // The person's arrangement from the last time, when it still names a
    // button of the kind.
    const auto saved = readToolBarLayout(toolBarLayoutFile(vqbApp().ApplicationName()),
                                         m_strWndName.toStdString());
    const bool usable = saved && std::any_of(saved->begin(), saved->end(), [this](std::uint32_t id) {
                            return buttonActions_.contains(id);
                        });
    // Id 0 stands for a separator and has no action, so a saved layout of nothing but separators
    // also falls back to the defaults. In a usable layout, ids the kind no longer knows are
    // skipped when the bar is filled.
    SetToolBarButtons(usable ? *saved : defaultButtons());
    return true;
}

ToolBarButtons CVqbCoreWnd::defaultButtons() const {
    // The count is held between 0 and the number of ids present: with 5 ids, a count of -1 gives
    // none and 8 gives all 5.
    const std::size_t count = std::min<std::size_t>(std::size_t(std::max(m_nDefaultButtonCount, 0)),
                                                    m_DefaultButtons.size());
    return ToolBarButtons(m_DefaultButtons.begin(), m_DefaultButtons.begin() + std::ptrdiff_t(count));
}

// Commands with a text come first; default buttons without one follow, labelled with their id. The
// first entry for an id wins, and 0 is left out because it is no command.
std::vector<ToolBarCommand> CVqbCoreWnd::ToolBarCatalogue() const {
    std::vector<ToolBarCommand> catalogue;
    const auto listed = [&catalogue](std::uint32_t id) {
        return std::any_of(catalogue.begin(), catalogue.end(), [id](const ToolBarCommand& c) { return c.id == id; });
    };
    for (const auto& [id, label] : m_ButtonTexts) {
        if (id != 0 && !listed(id)) catalogue.push_back({id, label.toStdString()});
    }
    for (const std::uint32_t id : defaultButtons()) {
        if (id != 0 && !listed(id)) catalogue.push_back({id, std::to_string(id)});
    }
    return catalogue;
}

// Reads the arrangement back in the form SetToolBarButtons takes, separators as 0.
ToolBarButtons CVqbCoreWnd::GetToolBarButtons() const {
    ToolBarButtons buttons;
    if (!toolBar_) return buttons;
    for (const QAction* action : toolBar_->actions())
        buttons.push_back(action->isSeparator() ? 0 : action->data().toUInt());
    return buttons;
}

// Empties the bar and fills it anew from the frame's own actions, which are reused each time. With
// 9 unknown, the list 7, 0, 7, 9 shows button 7 and a separator.
void CVqbCoreWnd::SetToolBarButtons(const ToolBarButtons& buttons) {
    if (!toolBar_) return;
    toolBar_->RemoveAllButtons();
    for (const std::uint32_t id : buttons) {
        if (id == 0) {
            toolBar_->addSeparator();
            continue;
        }
        const auto found = buttonActions_.find(id);
        // A command shows once; a repeat would only move its button.
        if (found != buttonActions_.end() && !toolBar_->actions().contains(found->second))
            toolBar_->addAction(found->second);
    }
    applyToolBarStyle();
}

void CVqbCoreWnd::applyDefaultLayout() { SetToolBarButtons(defaultButtons()); }

void CVqbCoreWnd::saveToolBarButtons() {
    if (!HasToolBar()) return;
    // Closing ends a customisation still under way.
    const ToolBarButtons buttons = customize_ ? customize_->customizer().finish() : GetToolBarButtons();
    // An empty bar is not written, so the layout saved before stays in force.
    if (buttons.empty()) return;
    writeToolBarLayout(toolBarLayoutFile(vqbApp().ApplicationName()), buttons, m_strWndName.toStdString());
}

void CVqbCoreWnd::changeButtonSize() {
    // With both sizes 0 the bar keeps the icon size it has. One size alone makes the other 16: 24
    // and 0 give 24 by 16.
    if (!toolBar_ || (m_nImageWidth == 0 && m_nImageHeight == 0)) return;
    const int width = m_nImageWidth ? m_nImageWidth : 16;
    const int height = m_nImageHeight ? m_nImageHeight : 16;
    toolBar_->setIconSize(QSize(width, height));
    applyToolBarStyle();
}

// Brings the bar in line with `style_`. Labels stand beside the icon only when both label switches
// are on and under it with labels alone; the right-hand switch by itself shows icons only.
void CVqbCoreWnd::applyToolBarStyle() {
    if (!toolBar_) return;
    Qt::ToolButtonStyle buttons = Qt::ToolButtonIconOnly;
    if (style_.labels) {
        buttons = style_.labelsRightShown() ? Qt::ToolButtonTextBesideIcon
                                            : Qt::ToolButtonTextUnderIcon;
    }
    toolBar_->setToolButtonStyle(buttons);
    toolBar_->SetLabelLayout(style_);
    // A flat bar draws no frame around itself.
    toolBar_->setStyleSheet(style_.flat ? QStringLiteral("QToolBar { border: 0px; }") : QString());
    toolBar_->setVisible(style_.show);
}

// The show switch is taken even without a tool bar, since it is saved again with the window. The
// other three are left alone then. A kind with nothing saved starts from the last choices made in
// any window.
void CVqbCoreWnd::readKindStyle() {
    const QString& section = m_strWndName;
    style_.show = profileInt(section, "DispToolBar", 1) != 0;
    const bool flat = profileInt(section, "FlatButton", m_bPrevBarFlat) != 0;
    const bool labels = profileInt(section, "ButtonLabel", m_bPrevBarLabel) != 0;
    const bool list = profileInt(section, "ListButton", m_bPrevBarList) != 0;
    if (!HasToolBar()) return;
    style_.labels = labels;
    style_.labelsRight = labels && list;
    style_.flat = flat;
    applyToolBarStyle();
}

QRect CVqbCoreWnd::freeArea() const {
    // The MDI area's viewport is the main window's client area without its
    // tool bars and status bar.
    if (QMdiArea* area = mdiArea()) return area->viewport()->rect();
    return {};
}

int CVqbCoreWnd::captionHeight() const {
    return style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, this);
}

// Without a saved size nothing is restored, not even a saved position. The position is used only
// when no other frame of the kind is counted, so a second window does not land on the first, and
// only when it fits the free area.
void CVqbCoreWnd::restoreFromKindSection() {
    const auto size = parseIntPair(profileText(m_strWndName, "WindowSize"));
    if (!size) return;
    const int width = (*size)[0];
    const int height = (*size)[1];
    // Negative coordinates are mirrored into the area: a window at -30, 20 falls back to 30, 20.
    const QPoint fallback(std::abs(pos().x()), std::abs(pos().y()));
    QPoint place = fallback;
    const auto saved = parseIntPair(profileText(m_strWndName, "WindowPos"));
    if (saved && CountFramesOfKind(*this) <= 1) {
        place = QPoint((*saved)[0], (*saved)[1]);
        const QRect area = freeArea();
        const Rect free{area.left(), area.top(), area.left() + area.width(),
                        area.top() + area.height()};
        if (!placeFitsArea(place.x(), place.y(), width, height, free, captionHeight()))
            place = fallback;
    }
    setGeometry(limitToPrimaryScreen(place.x(), place.y(), width, height));
}

// Answers 1 whether or not a placement was found; without a readable one the window is left as it
// is.
int CVqbCoreWnd::ResumeWnd() {
    QString section, key;
    Get_SectionKeyName_for_Initial(section, key);
    const auto placement = parsePlacement(profileText(section, key + "Placement"));
    if (!placement) return 1;
    applyPlacement(*placement);
    if (HasToolBar()) {
        const auto saved = parseIntTriple(profileText(section, key + "TBState"));
        const std::array<int, 3> state =
            saved ? *saved : std::array<int, 3>{m_bPrevBarFlat, m_bPrevBarLabel, m_bPrevBarList};
        style_.flat = state[0] != 0;
        style_.labels = state[1] != 0;
        style_.labelsRight = style_.labels && state[2] != 0;
        style_.show = placement->showToolBar != 0;
        applyToolBarStyle();
    }
    return 1;
}

void CVqbCoreWnd::applyPlacement(const WindowPlacement& placement) {
    const Rect& n = placement.normal;
    // The edges are widened before they are subtracted: from -2000000000 to 2000000000 the width
    // of 4000000000 would not fit in 32 bits.
    const QRect normal = limitToPrimaryScreen(n.left, n.top, std::int64_t(n.right) - n.left, std::int64_t(n.bottom) - n.top);
    setGeometry(normal);
    normalRect_ = normal;
    if (placement.minimized()) {
        // Set before the state changes, so that move and resize events on the way do not overwrite
        // `normalRect_`. onWindowStateChanged applies the rectangle once the window is normal
        // again.
        pendingNormal_ = normal;
        showMinimized();
    } else if (placement.showCommand == kShowMaximized) {
        pendingNormal_ = normal;
        showMaximized();
    }
}

WindowPlacement CVqbCoreWnd::currentPlacement() const {
    WindowPlacement placement;
    if (isMinimized()) {
        placement.showCommand = kShowMinimize;
        placement.flags = kPlacementSetMinPosition;
    } else if (isMaximized()) {
        placement.showCommand = kShowMaximized;
    }
    // A minimized or maximized window reports the rectangle it returns to, not the one it fills
    // now; a rectangle still held back goes before the recorded one.
    const QRect normal = pendingNormal_.value_or(normalRect_);
    // Right and bottom lie one past the last pixel. QRect::right() is one less, so using it would
    // shrink the window by a pixel with each save and restore.
    placement.normal = Rect{normal.left(), normal.top(), normal.left() + normal.width(),
                            normal.top() + normal.height()};
    placement.showToolBar = style_.show ? 1 : 0;
    return placement;
}

void CVqbCoreWnd::OnDestroy() {
    if (destroyed_) return;
    destroyed_ = true;
    // The popup must leave the main menu bar before its frame goes.
    if (merged_) onActivated(false);
    saveToolBarButtons();
    if (customize_) customize_->hide();
    // A window that never got its kind (not created) has nothing to save.
    if (registeredKind_.isEmpty()) return;
    // Forgetting the number makes the key below count afresh among the windows still open: of
    // three, the first destroyed saves as 3, the next as 2 and the last as 1, with no gaps from
    // windows closed earlier.
    if (startupOver() && quitting()) windowNumber_ = -1;
    const WindowPlacement placement = currentPlacement();
    if (startupOver() && quitting()) {
        QString section, key;
        Get_SectionKeyName_for_Initial(section, key);
        writeText(section, key + "Placement", formatPlacement(placement));
        writeText(section, key + "TBState",
                  std::to_string(int(style_.flat)) + "," + std::to_string(int(style_.labels)) +
                      "," + std::to_string(int(style_.labelsRightShown())));
        // The list grows by one id with each window destroyed at quit: "3," becomes "3,5,".
        const std::string ids = profileText(section, "WindowID");
        writeText(section, "WindowID", ids + std::to_string(m_nWinID) + ",");
    }
    // The kind's section is written at every destruction, at quit or not, so the last window of
    // the kind to go decides what the next one opens with.
    const Rect& n = placement.normal;
    writeText(m_strWndName, "WindowSize", pairText(n.right - n.left, n.bottom - n.top));
    writeText(m_strWndName, "WindowPos", pairText(n.left, n.top));
    writeInt(m_strWndName, "DispToolBar", style_.show);
    writeInt(m_strWndName, "FlatButton", style_.flat);
    writeInt(m_strWndName, "ButtonLabel", style_.labels);
    writeInt(m_strWndName, "ListButton", style_.labelsRightShown());
    // Cleared last: the number above has to count this window, and the next window's number must
    // not.
    registeredKind_.clear();
}

void CVqbCoreWnd::closeEvent(QCloseEvent* event) {
    OnDestroy();
    QMdiSubWindow::closeEvent(event);
    // A frame deleted on close leaves the document at once, not when the
    // event loop gets to deleting it: a command that opens its kind before
    // then makes a new window, and the closed one hears no more events.
    if (!event->isAccepted() || !testAttribute(Qt::WA_DeleteOnClose)) return;
    // findChildren searches the whole tree, so views nested deep in the frame are removed too.
    if (CVqbDoc* document = vqbApp().GetDocument())
        for (QWidget* child : findChildren<QWidget*>())
            if (auto* view = dynamic_cast<CVqbDocView*>(child)) document->RemoveView(view);
    // Closed from a pump inside running work (its own command, a load, a
    // program), the frame is only hidden here: that work may still be on
    // the stack in this window's code.
    if (workRunningBelowLoop()) {
        // With the attribute off Qt does not delete the frame after this handler; the deferred
        // deletion takes its place.
        setAttribute(Qt::WA_DeleteOnClose, false);
        deleteOnceWorkHasReturned(this);
    }
}

void CVqbCoreWnd::moveEvent(QMoveEvent* event) {
    QMdiSubWindow::moveEvent(event);
    // Only the geometry of a normal window is recorded, so that it is still known while the window
    // is minimized or maximized.
    if (!isMinimized() && !isMaximized() && !pendingNormal_) normalRect_ = geometry();
}

void CVqbCoreWnd::resizeEvent(QResizeEvent* event) {
    QMdiSubWindow::resizeEvent(event);
    if (!isMinimized() && !isMaximized() && !pendingNormal_) normalRect_ = geometry();
}

void CVqbCoreWnd::onWindowStateChanged(Qt::WindowStates oldState, Qt::WindowStates newState) {
    if ((oldState & Qt::WindowActive) != (newState & Qt::WindowActive))
        onActivated((newState & Qt::WindowActive) != 0);
    const bool normal = !(newState & (Qt::WindowMinimized | Qt::WindowMaximized));
    if (normal && pendingNormal_) {
        const QRect target = *pendingNormal_;
        // Reset before the geometry is set, because moveEvent and resizeEvent record nothing while
        // a rectangle is pending.
        pendingNormal_.reset();
        setGeometry(target);
        normalRect_ = target;
    }
}

void CVqbCoreWnd::onActivated(bool active) {
    // Unmerging removes whatever item stands before "&BasicWindows", so it may run only after a
    // merge that succeeded. The same check keeps a repeated activation from inserting the popup
    // twice; after a failed merge the next activation tries again.
    if (!m_pWindowMenu || active == merged_) return;
    QMainWindow* main = mainWindowOf(this);
    auto* bar = main ? qobject_cast<QMenuBar*>(main->menuWidget()) : nullptr;
    if (active) {
        // Only the first submenu of the window's menu is merged. Without one the popup stays null,
        // and so does the bar when the main window has no QMenuBar; mergeWindowMenu then answers
        // false.
        QMenu* popup = nullptr;
        for (QAction* action : m_pWindowMenu->actions()) {
            if (action->menu()) {
                popup = action->menu();
                break;
            }
        }
        merged_ = mergeWindowMenu(bar, popup);
    } else {
        unmergeWindowMenu(bar);
        merged_ = false;
    }
}

namespace {
QAction* menuItemOf(QMenu* popup, std::uint32_t id) {
    // The popup is opened as a person opens it: its items take their states.
    emit popup->aboutToShow();
    // The items are listed after the signal, so those a handler has just added are found as well.
    for (QAction* action : popup->actions()) {
        if (QMenu* inner = action->menu()) {
            if (QAction* found = menuItemOf(inner, id)) return found;
        } else if (!action->isSeparator() && action->data().toUInt() == id) {
            return action;
        }
    }
    return nullptr;
}
}  // namespace

bool CVqbCoreWnd::RunMenuCommand(std::uint32_t id) {
    // Items without command data read as id 0, so asking for 0 would trigger the first of them.
    if (!m_pWindowMenu || id == 0) return false;
    for (QAction* top : m_pWindowMenu->actions()) {
        // The search covers the first submenu alone, the one onActivated merges. It ends there
        // with false when the item is missing or disabled.
        if (!top->menu()) continue;
        QAction* item = menuItemOf(top->menu(), id);
        if (!item || !item->isEnabled()) return false;
        item->trigger();
        return true;
    }
    return false;
}

// The three style commands end here and so set the defaults for other windows. Showing or hiding
// the bar does not pass through, and remains a choice of this window and its kind.
void CVqbCoreWnd::styleChanged() {
    applyToolBarStyle();
    m_bPrevBarFlat = style_.flat;
    m_bPrevBarLabel = style_.labels;
    m_bPrevBarList = style_.labelsRight;
}

void CVqbCoreWnd::OnViewToolBar() {
    style_.show = !style_.show;
    if (HasToolBar()) toolBar_->setVisible(style_.show);
}

void CVqbCoreWnd::OnViewToolBarFlat() {
    if (!HasToolBar()) return;
    style_.toggleFlat();
    styleChanged();
}

void CVqbCoreWnd::OnViewToolBarLabel() {
    if (!HasToolBar()) return;
    style_.toggleLabels();
    styleChanged();
}

void CVqbCoreWnd::OnViewToolBarList() {
    if (!HasToolBar()) return;
    style_.toggleLabelsRight();
    styleChanged();
}

CVqbCoreWnd::CommandState CVqbCoreWnd::OnUpdateCommand(std::uint32_t commandId) const {
    switch (commandId) {
    case kCmdViewToolBar: return {HasToolBar(), HasToolBar() && style_.show};
    case kCmdToolBarFlat: return {HasToolBar(), style_.flat};
    case kCmdToolBarLabel: return {HasToolBar(), style_.labels};
    // Enabled only while labels are shown, since toggleLabelsRight can turn nothing on without
    // them.
    case kCmdToolBarList: return {HasToolBar() && style_.labels, style_.labelsRightShown()};
    case kCmdToolBarCustomize: return {HasToolBar(), false};
    case kCmdFileSave:
    case kCmdFileSaveAs: return {false, false};
    default: return {};
    }
}

void CVqbCoreWnd::OnTBNReset() {
    if (!HasToolBar()) return;
    applyDefaultLayout();
    applyToolBarStyle();
}

void CVqbCoreWnd::OnTBNEndAdjust() {
    if (!HasToolBar()) return;
    SetToolBarButtons(afterCustomising(GetToolBarButtons(), defaultButtons()));
}

void CVqbCoreWnd::OnViewToolBarCustomize() {
    if (!HasToolBar()) return;
    // One dialog per frame: asking again brings the open one to the front.
    if (customize_) {
        customize_->raise();
        customize_->activateWindow();
        return;
    }
    ToolBarCustomizePorts ports;
    // The dialog is this frame's child, so `this` outlives it; a frame that
    // has saved its buttons takes no more changes.
    ports.changed = [this](const ToolBarButtons& buttons) {
        if (!destroyed_) SetToolBarButtons(buttons);
    };
    ports.help = [](int topic) { qel::ui::uiServices().showHelp(topic); };
    auto* dialog = new qel::host::ToolBarCustomizeDialog(
        ToolBarCustomizer(ToolBarCatalogue(), defaultButtons(), GetToolBarButtons()), std::move(ports), this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    customize_ = dialog;
    // open() returns at once; the changes arrive through `ports.changed` while the dialog is up.
    dialog->open();
}

QMenu* CVqbCoreWnd::ToolBarContextMenu() {
    if (!HasToolBar()) return nullptr;
    ToolBarMenuPorts ports;
    // The menu asks OnUpdateCommand for its states and runs the same handlers as the commands, so
    // neither keeps a copy that could go stale.
    ports.enabled = [this](std::uint32_t id) { return OnUpdateCommand(id).enabled; };
    ports.checked = [this](std::uint32_t id) { return OnUpdateCommand(id).checked; };
    ports.run = [this](std::uint32_t id) {
        if (id == kCmdToolBarFlat) OnViewToolBarFlat();
        if (id == kCmdToolBarLabel) OnViewToolBarLabel();
        if (id == kCmdToolBarList) OnViewToolBarList();
        if (id == kCmdToolBarCustomize) OnViewToolBarCustomize();
    };
    return makeToolBarContextMenu(this, {kCmdToolBarFlat, kCmdToolBarLabel, kCmdToolBarList, kCmdToolBarCustomize},
                                  std::move(ports));
}

void CVqbCoreWnd::DropFilesInChildWnd(const QStringList& files) {
    if (!view_) return;
    DropFilesEvent dropped(files);
    // sendEvent returns after the view has handled the event, so the event can live on the stack.
    QApplication::sendEvent(view_, &dropped);
}

void CVqbCoreWnd::dragEnterEvent(QDragEnterEvent* event) {
    // Any URL is let in here; dropEvent sorts out the local files and ignores a drop without one.
    if (event->mimeData()->hasUrls()) {
        event->acceptProposedAction();
        return;
    }
    QMdiSubWindow::dragEnterEvent(event);
}

void CVqbCoreWnd::dropEvent(QDropEvent* event) {
    QStringList files;
    for (const QUrl& url : event->mimeData()->urls()) {
        if (url.isLocalFile()) files.append(url.toLocalFile());
    }
    if (files.isEmpty()) {
        event->ignore();
        return;
    }
    // The first file decides for the whole drop; the others go the same way, whatever their kind.
    const std::int32_t id = windowIdForFile ? windowIdForFile(files.front()) : -1;
    if (id < 0 || id != m_nWinID) {
        // Another kind's file: the main window opens it in a window of that kind.
        DroppedFiles dropped;
        for (const QString& file : files) dropped.paths.push_back(file.toStdString());
        // The message carries the address of a local, so the receiver must be done with the list
        // when the call returns.
        qel::win::sendMessage(vqbApp().GetMainWindow(), kDropFilesMessage,
                              reinterpret_cast<qel::win::WParam>(&dropped), 0);
        event->acceptProposedAction();
        return;
    }
    // Activated first, so that this is the active window when the view takes the files.
    if (QMdiArea* area = mdiArea()) area->setActiveSubWindow(this);
    DropFilesInChildWnd(files);
    event->acceptProposedAction();
}
