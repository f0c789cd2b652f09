/*
 * Runs the script window: an output view above a history or script listing, with a bar for script
 * and log names and a command edit below. The history view starts the assembly, as its initial
 * update finds the frame and has it build the model and the other controls around it. Typed lines,
 * menu items and tool buttons all end in the shared model, whose console calls back for output,
 * stop boxes, pauses and data lines. After a command the frame refreshes both views, the bars and
 * the button states, then settles the focus. Views read the model when they paint and keep no copy
 * of its text.
 */
#include "host/srcwin/scr_wnd.h"

#include "host/datawin/window_settings.h"
#include "host/frame/app/core_functions.h"
#include "host/frame/app/vqb_core_app.h"
#include "host/frame/errors/err_functions.h"
#include "host/frame/mainframe/main_frame.h"
#include "host/frame/profile/profile_functions.h"
#include "host/frame/templates/built_in_windows.h"
#include "host/frame/views/window_menus.h"
#include "host/frame/views/fixed_font.h"
#include "host/frame/views/font_description.h"
#include "host/srcwin/command_data_dlg.h"
#include "host/srcwin/script_interpreter.h"
#include "host/srcwin/script_output.h"
#include "host/srcwin/script_pause_dlg.h"
#include "host/srcwin/stop_dlg.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QMdiArea>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QSplitter>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {
// The script window's command makes its window of these classes.
const qel::host::BuiltInWindowRegistration scriptWindowRegistration{
    {41262, 118, &CScrWnd::staticMetaObject, &CHisCmdView::staticMetaObject}};
const qel::host::WindowMenuRegistration scriptMenuRegistration{133, &CScrWnd::WindowMenu};

// Taken by a window constructed while it is null and cleared by that window's destructor. The
// shared menu finds its target through it, so users check for null.
CScrWnd* g_currentScrWnd = nullptr;
constexpr int kLabelCharacters = 14;
constexpr int kMaxColumnOffset = 256;
constexpr int kColumnPage = 10;
constexpr long kDisplayFontChanged = 1200;
constexpr long kRunConfiguredScript = 1312;
constexpr std::int32_t kScriptNameSize = 1024;
const QString kKindName = QStringLiteral("ScriptWindow");

// Never below 1, because the row counts and the hit test divide by it.
int lineHeight(const QWidget* widget) { return std::max(1, widget->fontMetrics().lineSpacing()); }
int charWidth(const QWidget* widget) { return std::max(1, widget->fontMetrics().averageCharWidth()); }

// Keys both views scroll with: vertically by line, page, top and bottom,
// horizontally by a character. False for any other key.
bool scrollKey(QAbstractScrollArea* view, int key, int page) {
    // No limits are checked here: a scroll bar clamps what it is given to its range, so Page Up at
    // row 3 with a page of 20 stops at the minimum.
    QScrollBar* v = view->verticalScrollBar();
    QScrollBar* h = view->horizontalScrollBar();
    switch (key) {
    case Qt::Key_PageUp: v->setValue(v->value() - page); return true;
    case Qt::Key_PageDown: v->setValue(v->value() + page); return true;
    case Qt::Key_Home: v->setValue(v->minimum()); return true;
    case Qt::Key_End: v->setValue(v->maximum()); return true;
    case Qt::Key_Up: v->setValue(v->value() - 1); return true;
    case Qt::Key_Down: v->setValue(v->value() + 1); return true;
    case Qt::Key_Left: h->setValue(h->value() - 1); return true;
    case Qt::Key_Right: h->setValue(h->value() + 1); return true;
    default: return false;
    }
}

// Painting takes its offsets from the bars, so a change of either value has to repaint the
// viewport. The vertical range is left to each view's updateRange, as it depends on the number of
// lines.
void prepareScrollBars(QAbstractScrollArea* view) {
    view->verticalScrollBar()->setSingleStep(1);
    view->horizontalScrollBar()->setRange(0, kMaxColumnOffset);
    view->horizontalScrollBar()->setSingleStep(1);
    view->horizontalScrollBar()->setPageStep(kColumnPage);
    QObject::connect(view->verticalScrollBar(), &QScrollBar::valueChanged, view->viewport(),
                     qOverload<>(&QWidget::update));
    QObject::connect(view->horizontalScrollBar(), &QScrollBar::valueChanged, view->viewport(),
                     qOverload<>(&QWidget::update));
}

// Both bars' labels are as wide, so their fields line up.
int labelWidth(const QLabel* label) {
    const QFontMetrics metrics = label->fontMetrics();
    return std::max(metrics.averageCharWidth() * kLabelCharacters,
                    metrics.horizontalAdvance(QStringLiteral("Enter Command:")) + 6);
}

// The field is read-only and takes no focus, so a click on it does not draw typing away from the
// command edit. Its stretch of 1 lets it share the width the labels leave.
QLineEdit* barField(QWidget* bar, QHBoxLayout* layout, const char* label) {
    auto* text = new QLabel(QString::fromLatin1(label), bar);
    text->setFixedWidth(labelWidth(text));
    layout->addWidget(text);
    auto* field = new QLineEdit(bar);
    field->setReadOnly(true);
    field->setFocusPolicy(Qt::NoFocus);
    layout->addWidget(field, 1);
    return field;
}
}  // namespace

namespace script_cmd = qel::host::script_command;

// ---- frame -----------------------------------------------------------------

CScrWnd::CScrWnd(QWidget* parent) : CVqbCoreWnd(parent) {
    m_strWndName = QStringLiteral("ScriptWindow");
    m_strTitle = QStringLiteral("Script Window");
    m_pWindowMenu = WindowMenu();
    m_DefaultButtons = {script_cmd::kRun, script_cmd::kStep, 0, script_cmd::kOpen, script_cmd::kClose, 0, script_cmd::kLogOn, script_cmd::kLogOff, 0,
                        script_cmd::kViewSave, script_cmd::kViewClear, 0, script_cmd::kRecordOn, script_cmd::kRecordOff, 0};
    m_ButtonTexts = {{script_cmd::kRun, "Run"},         {script_cmd::kStep, "Step"},         {script_cmd::kOpen, "Open"},
                     {script_cmd::kClose, "Close"},     {script_cmd::kLogOn, "Log On"},      {script_cmd::kLogOff, "Log Off"},
                     {script_cmd::kViewSave, "Save"},   {script_cmd::kViewClear, "Clear"},   {script_cmd::kRecordOn, "Record On"},
                     {script_cmd::kRecordOff, "Record Off"}};
    m_nDefaultButtonCount = static_cast<int>(m_DefaultButtons.size());
    m_nImageWidth = 16;
    m_nImageHeight = 16;
    m_dwHelpTopic = 1120;
    setWindowTitle(m_strTitle);
    if (!g_currentScrWnd) g_currentScrWnd = this;
    // Whichever way the window becomes the active one (a click on its
    // title, Ctrl+Tab, the Window menu), what the person types goes into
    // the command edit; a click into a view focuses that view after this.
    connect(this, &QMdiSubWindow::windowStateChanged, this, [this](Qt::WindowStates before, Qt::WindowStates now) {
        // Acts on the change from inactive to active, not on other state changes. The edit is
        // hidden while Run or Step works, and the focus is then left where it is.
        if (!(before & Qt::WindowActive) && (now & Qt::WindowActive) && edit_ && edit_->isVisible()) edit_->setFocus();
    });
}

// Settings are written here too for a window that goes without a close event. The child views
// still exist at this point, as the base class deletes them later, so their heights can be read.
CScrWnd::~CScrWnd() {
    saveSettings();
    if (stop_) delete stop_.data();
    if (model_) model_->saveHistory();
    if (g_currentScrWnd == this) g_currentScrWnd = nullptr;
}

void CScrWnd::closeEvent(QCloseEvent* event) {
    saveSettings();
    CVqbCoreWnd::closeEvent(event);
}

// The window's own font is read over the global display font as its starting value. The splitter's
// entry is a pair, height then minimum height of the output view: with "180,40" the output gets
// 180 pixels and cannot shrink under 40.
void CScrWnd::readSettings() {
    qel::host::openingSection(this, kKindName, section_, key_);
    qel::FontDescription font = qel::host::globalDisplayFont();
    qel::host::readWindowFont(section_, key_, font);
    ApplyFont(font);
    const std::string split =
        AfxGetProfileString(section_.toLocal8Bit().constData(), (key_ + "SplitWidth").toLocal8Bit().constData(), "");
    int ideal = 0;
    int minimum = 0;
    // Both numbers must be present and not negative; otherwise the sizes BuildClient gave stay in
    // force.
    if (std::sscanf(split.c_str(), "%d,%d", &ideal, &minimum) == 2 && ideal >= 0 && minimum >= 0) {
        // A stored height never takes more than the window has.
        ideal = std::min(ideal, height());
        // The minimum must not exceed the clamped height: "180,160" in a window 150 high becomes
        // 150 for both.
        output_->setMinimumHeight(std::min(minimum, ideal));
        storedSplit_ = ideal;
        // A splitter not yet visible gets its height from the event filter when it is shown.
        if (splitter_->isVisible()) applyStoredSplit();
    }
}

// Sizes a splitter takes before it is laid out are only proportions: its
// first layout stretches them over its real height, so a height set then
// would come back different at every opening. The stored height is given
// once the splitter has its real size.
void CScrWnd::applyStoredSplit() {
    if (!storedSplit_) return;
    const int ideal = *storedSplit_;
    // Cleared before use, so the height is applied once and a later show keeps the sizes the
    // person has dragged.
    storedSplit_.reset();
    const QList<int> sizes = splitter_->sizes();
    const int total = sizes.value(0) + sizes.value(1);
    // The history takes what is left, at least 1 pixel: of a total of 300, a stored 180 leaves
    // 120, and a stored 300 leaves 1.
    splitter_->setSizes({ideal, std::max(total - ideal, 1)});
}

bool CScrWnd::eventFilter(QObject* watched, QEvent* event) {
    // The event is just observed and goes on to the base class, so the splitter still handles its
    // own show.
    if (watched == splitter_ && event->type() == QEvent::Show) applyStoredSplit();
    return CVqbCoreWnd::eventFilter(watched, event);
}

// The first call writes and later ones return, so the close event and the destructor may both call
// it. An empty section means the settings were never read, and then there is nothing worth
// writing.
void CScrWnd::saveSettings() {
    if (saved_ || section_.isEmpty() || !output_) return;
    saved_ = true;
    // A window closed before it was shown keeps the stored height.
    const int ideal = storedSplit_.value_or(output_->height());
    const QString split = QStringLiteral("%1,%2").arg(ideal).arg(output_->minimumHeight());
    // The callback may run for more than one section, so font and split are written inside it,
    // with the key that belongs to that section.
    qel::host::forEachClosingSection(history_, kKindName, [&](const QString& section, const QString& key) {
        qel::host::writeWindowFont(section, key, font_);
        AfxWriteProfileString(section.toLocal8Bit().constData(), (key + "SplitWidth").toLocal8Bit().constData(),
                              split.toLocal8Bit().constData(), nullptr);
    });
}

// The description is kept for saving and for the font dialog, while the views get the font made
// from it. An empty face name selects the fixed-pitch font. The views are checked because the font
// can be applied before they exist.
void CScrWnd::ApplyFont(const qel::FontDescription& font) {
    font_ = font;
    const QFont made = font.faceName[0] != '\0' ? qel::host::fontFromDescription(font) : qel::host::fixedPitchFont();
    if (output_) output_->SetViewFont(made);
    if (history_) history_->SetViewFont(made);
    Refresh();
}

void CScrWnd::TakeDisplayFont() { ApplyFont(qel::host::globalDisplayFont()); }

void CScrWnd::RunConfiguredScript() {
    if (!model_) return;
    // One byte more than the size told to the core, all zero, so a terminator remains even if the
    // whole size is filled. The resize below then cuts the string at that terminator; without the
    // core function the name stays empty.
    std::string name(kScriptNameSize + 1, '\0');
    const auto& core = qel::host::coreFunctions();
    if (core.ENV_Get_ScriptRunFile) core.ENV_Get_ScriptRunFile(name.data(), kScriptNameSize);
    name.resize(std::strlen(name.c_str()));
    model_->onUpdate(kRunConfiguredScript, name);
    Refresh();
}

void CScrWnd::started() {
    // Menus and tool bars show the busy state at once.
    followToolBar();
    if (auto* main = qobject_cast<qel::host::CMainFrame*>(window())) main->updateCommands();
    // A stop box that is already there is kept, so nested starts do not stack a second one.
    if (!stop_) {
        stop_ = new CStopDlg(this);
        stop_->Create();
    }
}

// Deleting the box empties the guarded pointer, which lets the next started() make a new one. The
// buttons are updated afterwards, when the run is over.
void CScrWnd::ended() {
    if (stop_) {
        stop_->DestroyWindow();
        delete stop_.data();
    }
    followToolBar();
    if (auto* main = qobject_cast<qel::host::CMainFrame*>(window())) main->updateCommands();
}

// Called when a line is run from outside this window. The function it returns is called at the end
// of that run and undoes what was set up here.
std::function<void()> CScrWnd::foreignStarted() {
    if (auto* main = qobject_cast<qel::host::CMainFrame*>(window())) main->updateCommands();
    // Its own dialog: a line run by a program that a typed command started
    // must not take that command's dialog away.
    QPointer<CStopDlg> stop = new CStopDlg(this);
    // A box that could not be created is deleted at once; the guarded pointer is then null and the
    // closing function skips it.
    if (!stop->Create()) delete stop.data();
    // Both captures are guarded pointers, because the window or the box may be gone before the run
    // ends. The box is removed even when the window no longer exists.
    return [self = QPointer<CScrWnd>(this), stop] {
        if (stop) {
            stop->DestroyWindow();
            delete stop.data();
        }
        if (!self) return;
        if (self->edit_) {
            self->edit_->clear();
            self->edit_->setFocus();
        }
        if (self->output_) self->output_->viewport()->update();
        if (auto* main = qobject_cast<qel::host::CMainFrame*>(self->window())) main->updateCommands();
    };
}

// The output view gets a blank row at its end while the modal dialog is open. The text is returned
// whichever way the dialog was closed, so the result is never an empty optional.
std::optional<std::string> CScrWnd::askDataLine() {
    output_->SetExtraRow(true);
    CCommandDataDlg dialog(this);
    dialog.exec();
    output_->SetExtraRow(false);
    if (edit_) edit_->setFocus();
    return dialog.Text().toLocal8Bit().toStdString();
}

// An empty result makes OnCommand leave the command undone.
std::optional<std::string> CScrWnd::askFile(const char* title, const char* filter, bool existing) {
    qel::host::FileDialogRequest request{title, filter, "", ""};
    if (existing) return vqbApp().Prompt().openFile(request);
    // Logs, records and saved views are appended to, never replaced.
    request.confirmOverwrite = false;
    return vqbApp().Prompt().saveFile(request);
}

// Just the first of several dropped files is opened, and a drop during a running script is
// ignored.
void CScrWnd::DropFilesInChildWnd(const QStringList& files) {
    if (!model_ || files.isEmpty() || model_->console().busy()) return;
    model_->open(files.front().toLocal8Bit().toStdString());
    if (history_) history_->Follow();
    Refresh();
}

CScrWnd* CScrWnd::Current() { return g_currentScrWnd; }

// Built at the first call and shared by all script windows, so it must not hold a pointer to one
// of them. Its handlers ask for the current window when they are triggered.
QMenu* CScrWnd::WindowMenu() {
    static QMenu* menu = [] {
        auto* bar = new QMenu;
        QMenu* option = bar->addMenu(QStringLiteral("&Option"));
        const auto add = [](QMenu* popup, std::uint32_t id, const char* text) {
            QAction* action = popup->addAction(QString::fromLatin1(text));
            action->setData(id);
            // The id is captured by value, since the handler outlives the call that adds the item.
            QObject::connect(action, &QAction::triggered, action, [id] {
                if (CScrWnd* frame = CScrWnd::Current()) frame->OnCommand(id);
            });
        };
        QMenu* script = option->addMenu(QStringLiteral("&Script"));
        add(script, script_cmd::kOpen, "&Open...");
        add(script, script_cmd::kRun, "&Run");
        add(script, script_cmd::kStep, "S&tep");
        add(script, script_cmd::kClose, "&Close");
        QMenu* view = option->addMenu(QStringLiteral("&View"));
        add(view, script_cmd::kViewSave, "&Save...");
        add(view, script_cmd::kViewClear, "&Clear");
        add(view, CVqbCoreWnd::kCmdViewToolBar, "Tool &Bar(Child)");
        QMenu* log = option->addMenu(QStringLiteral("&Log"));
        add(log, script_cmd::kLogOn, "O&n...");
        add(log, script_cmd::kLogOff, "&Off");
        QMenu* record = option->addMenu(QStringLiteral("&Record"));
        add(record, script_cmd::kRecordOn, "O&n...");
        add(record, script_cmd::kRecordOff, "&Off");
        add(option, script_cmd::kFont, "&Font...");
        // The edit commands act on the command edit.
        QMenu* edit = option->addMenu(QStringLiteral("&Edit"));
        add(edit, CScrWnd::kCmdEditUndo, "&Undo");
        add(edit, CScrWnd::kCmdEditCut, "Cu&t");
        add(edit, CScrWnd::kCmdEditCopy, "&Copy");
        add(edit, CScrWnd::kCmdEditPaste, "&Paste");
        add(edit, CScrWnd::kCmdEditClear, "&Delete");
        for (QMenu* popup : {script, view, log, record, edit}) {
            // Item states are worked out as a popup opens, from the state of the window at that
            // moment. Without a current window everything in the popup is disabled.
            QObject::connect(popup, &QMenu::aboutToShow, popup, [popup] {
                CScrWnd* frame = CScrWnd::Current();
                for (QAction* action : popup->actions())
                    action->setEnabled(frame && frame->Enabled(action->data().toUInt()));
            });
        }
        return bar;
    }();
    return menu;
}

// Called from the history view's initial update. It puts a new client widget where the history
// was, moves the history into a splitter under the output view, and adds the bars. The order of
// model, views, settings and tool bar below is needed, since each step uses what the ones before
// it made.
void CScrWnd::BuildClient(CHisCmdView* history) {
    // The model has to exist before the output view, whose constructor already reads the console's
    // lines to set its scroll range.
    if (!model_) {
        model_ = std::make_unique<qel::host::ScriptWindowModel>(
            interpreter_ ? *interpreter_ : qel::host::scriptInterpreter());
        model_->loadHistory();
        model_->console().setListener([this](std::string_view) {
            if (output_) output_->FollowEnd();
        });
        // The prompt is written before there is an output view; the listener's check covers that,
        // and the view scrolls to the end when it is built.
        model_->console().prompt();
        // These hooks bracket a run with the stop box and the busy button states, and the
        // callbacks below let the console ask for input or wait without knowing the window.
        model_->console().setRunHooks([this] { started(); }, [this] { ended(); });
        model_->console().setForeignHook([this] { return foreignStarted(); });
        model_->console().setDataLineReader([this] { return askDataLine(); });
        model_->console().setPauseHooks(
            [this](const std::string& message) {
                CScriptPauseDlg dialog(this, QString::fromLocal8Bit(message.c_str()));
                dialog.exec();
                if (output_) output_->FollowEnd();
            },
            [this](int seconds) {
                CScriptSleepDlg dialog(this, seconds);
                // The interval is changed just when a positive one has been set; otherwise the
                // dialog keeps its own.
                if (sleepTick_ > 0) dialog.SetTickInterval(sleepTick_);
                dialog.exec();
                if (output_) output_->FollowEnd();
            });
    }
    history_ = history;
    auto* client = new QWidget;
    auto* column = new QVBoxLayout(client);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);

    auto* fileBar = new QWidget(client);
    auto* fileRow = new QHBoxLayout(fileBar);
    fileRow->setContentsMargins(4, 2, 4, 2);
    scriptField_ = barField(fileBar, fileRow, "Script:");
    logField_ = barField(fileBar, fileRow, "Log:");
    column->addWidget(fileBar);

    splitter_ = new QSplitter(Qt::Vertical, client);
    output_ = new CDspCmdView(this, splitter_);
    if (QLayout* body = history->parentWidget() ? history->parentWidget()->layout() : nullptr) {
        // The client takes the history's place in the layout before the splitter takes the history
        // as its child. replaceWidget hands the old layout item to the caller, who must delete it;
        // a null result is harmless to delete.
        delete body->replaceWidget(history, client);
    }
    splitter_->addWidget(output_);
    splitter_->addWidget(history);
    column->addWidget(splitter_, 1);
    // Installed before the settings are read, so the show event that applies a stored height is
    // not missed.
    splitter_->installEventFilter(this);

    auto* commandBar = new QWidget(client);
    auto* commandRow = new QHBoxLayout(commandBar);
    commandRow->setContentsMargins(4, 2, 4, 2);
    commandLabel_ = new QLabel(QStringLiteral("Enter Command:"), commandBar);
    commandLabel_->setFixedWidth(labelWidth(commandLabel_));
    commandRow->addWidget(commandLabel_);
    edit_ = new CommandEditCtrl(this, commandBar);
    commandRow->addWidget(edit_, 1);
    column->addWidget(commandBar);

    // A first window without a saved size is made big enough for its bars
    // and a few lines of each view.
    if (!HasSavedSize())
        resize(std::max(width(), 72 * charWidth(output_)), std::max(height(), 24 * lineHeight(output_)));
    // A first split of about 70 to 30, with six lines set aside for the bars: a window 520 high
    // with lines of 20 gives 400, split into 280 and 120. The floor of 10 keeps both shares
    // positive in a tiny window.
    const int rows = std::max(height() - 6 * lineHeight(this), 10);
    splitter_->setSizes({rows * 70 / 100, rows * 30 / 100});
    setFocusProxy(edit_);
    // Needs the output view and the splitter, and comes after the default split so that a stored
    // height replaces it.
    readSettings();
    // The buttons are collected before Refresh, which sets their states through followToolBar.
    connectToolBar();
    Refresh();
}

void CScrWnd::connectToolBar() {
    for (QAction* action : findChildren<QAction*>()) {
        const auto id = action->data().toUInt();
        // The buttons' actions are the frame's own; the menu's items are
        // connected already.
        const bool button = std::any_of(m_ButtonTexts.begin(), m_ButtonTexts.end(),
                                        [id](const auto& text) { return text.first == id; });
        if (!button || action->parent() != this) continue;
        toolButtons_.push_back(action);
        connect(action, &QAction::triggered, this, [this, id] { OnCommand(id); });
    }
    // A run started elsewhere (a script command, the automation link) or a
    // log another window opened changes the states too.
    if (auto* main = qobject_cast<qel::host::CMainFrame*>(window()))
        connect(main, &qel::host::CMainFrame::commandsUpdating, this, &CScrWnd::followToolBar);
}

// Uses the same test as the menus and OnCommand, so a button is not enabled for a command that
// would be refused.
void CScrWnd::followToolBar() {
    for (QAction* action : toolButtons_) action->setEnabled(Enabled(action->data().toUInt()));
}

// The tool bar command is available even without a model. Edit commands depend on the clipboard,
// the selection or the undo state of the command edit; other ids, and edit ids before that edit
// exists, are left to the model.
bool CScrWnd::Enabled(std::uint32_t id) const {
    if (id == kCmdViewToolBar) return true;
    if (edit_) {
        switch (id) {
        case kCmdEditPaste: return !QApplication::clipboard()->text().isEmpty();
        case kCmdEditCopy:
        case kCmdEditCut:
        case kCmdEditClear: return edit_->hasSelectedText();
        case kCmdEditUndo: return edit_->isUndoAvailable();
        default: break;
        }
    }
    return model_ && model_->commandEnabled(static_cast<int>(id));
}

// The state is tested again here, because it may have changed since a menu or button was last
// updated. Each command then ends in the same refresh and focus handling at the bottom.
void CScrWnd::OnCommand(std::uint32_t id) {
    if (!model_ || !Enabled(id)) return;
    // A guarded pointer, as the command may close the window that holds the focused widget. The
    // list of open windows is also taken before the command, to tell later which one is new.
    QPointer<QWidget> focused = QApplication::focusWidget();
    const QList<QMdiSubWindow*> before = openWindows();
    switch (id) {
    case script_cmd::kOpen:
        if (const auto file = askFile("Open ScriptFile", "Script Files (*.scr) | *.scr ||", true)) model_->open(*file);
        break;
    case script_cmd::kRun:
    case script_cmd::kStep:
        // While the script has the control, nothing can be typed. A hidden
        // edit would hand the focus on along the main window's chain, into
        // another data window, which would then come to the front: it waits
        // in this window's output instead.
        if (edit_->hasFocus() && output_) output_->setFocus();
        // The edit and its label come back after run() or step() returns; the common part below
        // then returns the focus to the edit if it had it.
        edit_->hide();
        commandLabel_->clear();
        if (id == script_cmd::kRun) model_->run();
        else model_->step();
        edit_->show();
        commandLabel_->setText(QStringLiteral("Enter Command:"));
        break;
    case script_cmd::kClose: model_->close(); break;
    case script_cmd::kStop: model_->stop(); break;
    case script_cmd::kViewSave:
        if (const auto file = askFile("Save ViewBuffer", "View Files (*.viw) | *.viw ||", false))
            model_->viewSave(qel::host::ScriptWindowModel::withExtension(*file, ".viw"));
        break;
    case script_cmd::kViewClear: model_->clearOutput(); break;
    // Saved views and records go through withExtension first; a log's name is passed on as chosen.
    case script_cmd::kLogOn:
        if (const auto file = askFile("Open LogFile", "Log Files (*.log) | *.log ||", false)) model_->logOn(*file);
        break;
    case script_cmd::kLogOff: model_->console().logOff(); break;
    case script_cmd::kRecordOn:
        if (const auto file = askFile("Open RecordFile", "Record Files (*.scr) | *.scr ||", false))
            model_->recordOn(qel::host::ScriptWindowModel::withExtension(*file, ".scr"));
        break;
    case script_cmd::kRecordOff: model_->recordOff(); break;
    case script_cmd::kFont:
        if (const auto chosen = vqbApp().Prompt().chooseFont(font_)) ApplyFont(chosen->font);
        break;
    case kCmdViewToolBar: OnViewToolBar(); break;
    case kCmdEditPaste: edit_->paste(); break;
    case kCmdEditCopy: edit_->copy(); break;
    case kCmdEditCut: edit_->cut(); break;
    case kCmdEditClear: edit_->del(); break;
    case kCmdEditUndo: edit_->undo(); break;
    default: break;
    }
    // Marks the history to be scrolled at its next paint, which Refresh then requests.
    if (history_) history_->Follow();
    Refresh();
    // The focus returns to the window that had it, and that window is made
    // the active one again when a box that came and went (the stop box, a
    // file dialog) took the activation with it; a window the script opened
    // comes in front instead.
    if (QMdiSubWindow* opened = windowOpenedSince(before)) {
        bringToFront(*opened);
    } else if (focused) {
        if (!QApplication::activeWindow()) focused->activateWindow();
        focused->setFocus();
    }
}

// A window outside an MDI area gives an empty list.
QList<QMdiSubWindow*> CScrWnd::openWindows() const {
    QMdiArea* area = mdiArea();
    return area ? area->subWindowList() : QList<QMdiSubWindow*>{};
}

// Goes through the windows from the newest to the oldest and takes the first visible one not in
// the earlier list: with A and B before and A, B, C and a hidden D now, the result is C. The
// earlier pointers are compared but not dereferenced, so windows closed meanwhile do no harm.
QMdiSubWindow* CScrWnd::windowOpenedSince(const QList<QMdiSubWindow*>& before) const {
    QMdiArea* area = mdiArea();
    if (!area) return nullptr;
    const QList<QMdiSubWindow*> open = area->subWindowList(QMdiArea::CreationOrder);
    for (auto window = open.rbegin(); window != open.rend(); ++window)
        if (!before.contains(*window) && (*window)->isVisible()) return *window;
    return nullptr;
}

void CScrWnd::bringToFront(QMdiSubWindow& window) {
    // A stop box that came and went may have taken the activation with it,
    // and its return gives the focus back to this window's command edit.
    if (!QApplication::activeWindow()) window.activateWindow();
    if (QMdiArea* area = mdiArea()) area->setActiveSubWindow(&window);
    window.setFocus();
}

// Runs the text of the command edit. The window list is taken before the command so that a window
// it opens can be found afterwards.
void CScrWnd::Enter() {
    const std::string text = edit_->text().toStdString();
    const QList<QMdiSubWindow*> before = openWindows();
    const qel::host::EnterResult result = model_->enter(text);
    // A failed line stays, fully selected, so that typing replaces it and the arrow keys correct
    // it. A successful one is cleared, and with any other result the text is left alone.
    if (result == qel::host::EnterResult::Failed) {
        edit_->selectAll();
    } else if (result == qel::host::EnterResult::Succeeded) {
        edit_->clear();
    }
    // A window the command opened comes in front with the focus, for the
    // person to use: left to the command edit, the focus would keep this
    // window the active one, under the new one.
    if (QMdiSubWindow* opened = windowOpenedSince(before)) bringToFront(*opened);
    else edit_->setFocus();
    if (history_) history_->Follow();
    Refresh();
}

// The bars' fields are made in the same BuildClient call as the model, so the test for the model
// covers them too. The views are only scheduled for painting and read their text from the model
// then.
void CScrWnd::Refresh() {
    if (!model_) return;
    scriptField_->setText(QString::fromStdString(model_->console().shownScript()));
    logField_->setText(QString::fromStdString(model_->console().currentLog()));
    if (output_) output_->viewport()->update();
    if (history_) history_->viewport()->update();
    followToolBar();
}

// ---- output view -----------------------------------------------------------

CDspCmdView::CDspCmdView(CScrWnd* frame, QWidget* parent) : CCoreView(parent), frame_(frame) {
    // Setting the font also sets the scroll range, which asks the frame's model for its line
    // count; the frame must have its model by now.
    SetViewFont(qel::host::fixedPitchFont());
    prepareScrollBars(this);
    setFocusPolicy(Qt::StrongFocus);
}

// Row heights are measured with the view's font while the text is painted on the viewport, so both
// need it. A new line height changes how many rows fit, hence the move to the end.
void CDspCmdView::SetViewFont(const QFont& font) {
    setFont(font);
    viewport()->setFont(font);
    FollowEnd();
}

// Counts complete rows: 105 pixels at 20 per line are 5. At least 1 is returned, so paging still
// moves in a very low view.
int CDspCmdView::rows() const { return std::max(viewport()->height() / lineHeight(this), 1); }

// The largest value is the first line of the last full page: 100 lines with 20 rows give 0 to 80,
// and fewer lines than rows give 0 to 0. The extra row counts as a line.
void CDspCmdView::updateRange() {
    const int count = static_cast<int>(frame_->Model().console().lines().size()) + (extraRow_ ? 1 : 0);
    verticalScrollBar()->setPageStep(rows());
    verticalScrollBar()->setRange(0, std::max(count - rows(), 0));
}

// The range has to be renewed first, or the maximum would still be that of the old line count.
void CDspCmdView::FollowEnd() {
    updateRange();
    verticalScrollBar()->setValue(verticalScrollBar()->maximum());
    viewport()->update();
}

// Painted at once by repaint() instead of at a later event, so the blank row is visible before the
// data dialog opens.
void CDspCmdView::SetExtraRow(bool extra) {
    extraRow_ = extra;
    FollowEnd();
    viewport()->repaint();
}

// The range is renewed at each paint, which also covers a resized view. The console's lines are
// read directly and in place.
void CDspCmdView::OnDraw(QPainter* painter) {
    const auto& lines = frame_->Model().console().lines();
    const int height = lineHeight(this);
    updateRange();
    painter->fillRect(viewport()->rect(), palette().base());
    painter->setPen(palette().text().color());
    const int ascent = fontMetrics().ascent();
    // Starts 2 pixels in and moves left by whole characters: at offset 5 with characters 8 wide,
    // text starts at -38.
    const int left = 2 - horizontalScrollBar()->value() * charWidth(this);
    // One row more than fits completely, so that a partly visible last row is drawn too. The loop
    // ends early at the last line, which leaves the extra row blank.
    for (int row = 0; row <= rows(); ++row) {
        const std::size_t index = static_cast<std::size_t>(verticalScrollBar()->value() + row);
        if (index >= lines.size()) break;
        painter->drawText(left, row * height + ascent, QString::fromLocal8Bit(lines[index].c_str()));
    }
}

// The press is recorded before anything else, because the release handler acts just on keys that
// were pressed in this view.
void CDspCmdView::keyPressEvent(QKeyEvent* event) {
    pressed_.pressed(*event);
    if (!scrollKey(this, event->key(), rows())) CCoreView::keyPressEvent(event);
}

// Tab moves on when it is released. The match with a press here keeps a Tab that brought the focus
// into this view from carrying it further. The round goes from command edit to output, to history
// and back.
void CDspCmdView::keyReleaseEvent(QKeyEvent* event) {
    if (pressed_.released(*event) && event->key() == Qt::Key_Tab && frame_->HistoryView()) {
        frame_->HistoryView()->setFocus();
        return;
    }
    CCoreView::keyReleaseEvent(event);
}

void CDspCmdView::mousePressEvent(QMouseEvent* event) {
    setFocus();
    CCoreView::mousePressEvent(event);
}

// ---- history and listing view ----------------------------------------------

CHisCmdView::CHisCmdView(QWidget* parent) : CCoreView(parent) {
    // The frame is not known yet, so this font change just sets the follow flag and leaves the
    // range to the first paint.
    SetViewFont(qel::host::fixedPitchFont());
    prepareScrollBars(this);
    setFocusPolicy(Qt::StrongFocus);
}

// The scroll is put off to the next paint, where updateRange knows the new row count and the
// frame.
void CHisCmdView::SetViewFont(const QFont& font) {
    setFont(font);
    viewport()->setFont(font);
    follow_ = true;
    viewport()->update();
}

// Climbs the parent chain to the nearest script window and lets it build its controls around this
// view. Without such a parent the view stays empty, which the other methods allow for by testing
// the frame.
void CHisCmdView::OnInitialUpdate() {
    CCoreView::OnInitialUpdate();
    for (QWidget* up = parentWidget(); up && !frame_; up = up->parentWidget()) frame_ = qobject_cast<CScrWnd*>(up);
    if (frame_) frame_->BuildClient(this);
}

void CHisCmdView::OnUpdate(CVqbDocView*, long hint, void*) {
    if (!frame_) return;
    if (hint == kDisplayFontChanged) frame_->TakeDisplayFont();
    else if (hint == kRunConfiguredScript) frame_->RunConfiguredScript();
}

int CHisCmdView::rows() const { return std::max(viewport()->height() / lineHeight(this), 1); }

// The view shows the listing of a script while the model is in listing mode, otherwise the command
// history; the count follows the same choice as the painting.
int CHisCmdView::count() const {
    if (!frame_) return 0;
    auto& model = frame_->Model();
    return static_cast<int>(model.listingMode() ? model.listing().lines().size() : model.history().size());
}

// Runs at each paint. The follow flag is used up the first time, so a later paint does not undo
// the person's own scrolling.
void CHisCmdView::updateRange() {
    verticalScrollBar()->setPageStep(rows());
    verticalScrollBar()->setRange(0, std::max(count() - rows(), 0));
    if (!follow_ || !frame_) return;
    follow_ = false;
    auto& model = frame_->Model();
    if (!model.listingMode()) {
        verticalScrollBar()->setValue(verticalScrollBar()->maximum());
        return;
    }
    const int current = model.console().currentLine();
    const int first = verticalScrollBar()->value();
    if (current < first || current >= first + rows())
        verticalScrollBar()->setValue(std::min(current, std::max(count() - rows(), 0)));
}

int CHisCmdView::FirstRow() const { return verticalScrollBar()->value(); }

// The result can lie past the last line when the click is below the text, so users of the history
// compare it with the size first.
int CHisCmdView::RowAt(const QPoint& point) const { return FirstRow() + point.y() / lineHeight(this); }

// The range and any pending follow are settled before the first row is read, so this paint already
// shows the new position.
void CHisCmdView::OnDraw(QPainter* painter) {
    painter->fillRect(viewport()->rect(), palette().base());
    if (!frame_) return;
    updateRange();
    auto& model = frame_->Model();
    const int height = lineHeight(this);
    const int ascent = fontMetrics().ascent();
    const int first = FirstRow();
    const int left = 2 - horizontalScrollBar()->value() * charWidth(this);
    const bool listing = model.listingMode();
    const std::vector<std::string>& lines = listing ? model.listing().lines() : model.history().entries();
    int depth = 0;
    // Marks are looked up with the number of open script files as well as the line, so the same
    // line number at another depth is a different mark.
    if (listing) depth = model.console().interpreter().openFiles();
    for (int row = 0; row <= rows(); ++row) {
        const int index = first + row;
        if (index >= static_cast<int>(lines.size())) break;
        const QRect band(0, row * height, viewport()->width(), height);
        QColor text = palette().text().color();
        // The script's current line, or the history entry last clicked, is drawn with text and
        // background colours swapped. This wins over the mark's colour where a line has both.
        const bool inverted = listing ? index == model.console().currentLine() : index == selected_;
        if (inverted) {
            painter->fillRect(band, palette().text());
            text = palette().base().color();
        } else if (listing && model.listing().isMarked(index, depth)) {
            painter->fillRect(band, QColor(0, 255, 255));
        }
        painter->setPen(text);
        painter->drawText(left, row * height + ascent,
                          QString::fromLocal8Bit(lines[static_cast<std::size_t>(index)].c_str()));
    }
}

// An empty view does not use the scrolling keys and passes them to the base class.
void CHisCmdView::keyPressEvent(QKeyEvent* event) {
    pressed_.pressed(*event);
    if (count() > 0 && scrollKey(this, event->key(), rows())) return;
    CCoreView::keyPressEvent(event);
}

void CHisCmdView::keyReleaseEvent(QKeyEvent* event) {
    if (pressed_.released(*event) && event->key() == Qt::Key_Tab && frame_ && frame_->CommandEdit()) {
        // Only while the focus is in this window.
        QWidget* focused = QApplication::focusWidget();
        // With the focus elsewhere, the release is still consumed here but moves nothing.
        if (focused == this || focused == frame_ || focused == frame_->OutputView())
            frame_->CommandEdit()->setFocus();
        return;
    }
    CCoreView::keyReleaseEvent(event);
}

// The event is accepted without scrolling, so the wheel neither moves this view nor reaches its
// parent.
void CHisCmdView::wheelEvent(QWheelEvent* event) { event->accept(); }

// A click on a history entry copies it to the command edit without running it. While a script is
// busy or its listing is shown, a click just takes the focus.
void CHisCmdView::mousePressEvent(QMouseEvent* event) {
    setFocus();
    if (!frame_ || frame_->Model().console().busy() || frame_->Model().listingMode()) return;
    const int row = RowAt(event->position().toPoint());
    if (row >= 0 && row < static_cast<int>(frame_->Model().history().size())) {
        selected_ = row;
        frame_->CommandEdit()->setText(
            QString::fromLocal8Bit(frame_->Model().history().entries()[static_cast<std::size_t>(row)].c_str()));
    }
    viewport()->update();
}

// In a listing, a double click switches the mark of the line; in the history it runs the entry.
// Nothing happens while the console is busy.
void CHisCmdView::mouseDoubleClickEvent(QMouseEvent* event) {
    if (!frame_ || frame_->Model().console().busy()) return;
    const int row = RowAt(event->position().toPoint());
    if (frame_->Model().listingMode()) {
        frame_->Model().toggleMark(row);
    } else if (row >= 0 && row < static_cast<int>(frame_->Model().history().size())) {
        frame_->Model().runHistoryEntry(static_cast<std::size_t>(row));
        // The first click of the pair selected the entry and copied it to the edit, so both are
        // undone after the run. The follow flag then brings the end of the history into view.
        selected_ = -1;
        frame_->CommandEdit()->clear();
        frame_->CommandEdit()->setFocus();
        follow_ = true;
    }
    frame_->Refresh();
}

// ---- command edit ----------------------------------------------------------

CommandEditCtrl::CommandEditCtrl(CScrWnd* frame, QWidget* parent) : QLineEdit(parent), frame_(frame) {
    setFont(qel::host::fixedPitchFont());
    // The limit counts characters and stops typing at the longest line the script side takes.
    setMaxLength(static_cast<int>(qel::host::kMaxScriptLine));
}

// Up and Down browse the history at the press and so repeat while held. The keys handled on
// release are swallowed here, which keeps the line edit from acting on them first.
void CommandEditCtrl::keyPressEvent(QKeyEvent* event) {
    pressed_.pressed(*event);
    auto& history = frame_->Model().history();
    std::optional<std::string> shown;
    switch (event->key()) {
    case Qt::Key_Up: shown = history.browseUp(); break;
    case Qt::Key_Down: shown = history.browseDown(); break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
    case Qt::Key_Tab: return;
    default: QLineEdit::keyPressEvent(event); return;
    }
    // With no entry to show, the typed text stays. A shown entry is selected whole, so typing
    // replaces it.
    if (shown) {
        setText(QString::fromLocal8Bit(shown->c_str()));
        selectAll();
    }
}

// Releases made by auto-repeat are dropped, so holding Return runs the line once, when the key is
// really let go.
void CommandEditCtrl::keyReleaseEvent(QKeyEvent* event) {
    if (event->isAutoRepeat()) return;
    // A release without its press in this edit is not a command: a Return pressed in a dialog that
    // then closed must not run the line here.
    if (!pressed_.released(*event)) {
        QLineEdit::keyReleaseEvent(event);
        return;
    }
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter: frame_->Enter(); return;
    // Empties the edit and ends browsing through the history; Tab also ends browsing but keeps the
    // text.
    case Qt::Key_Escape:
        clear();
        frame_->Model().history().stopBrowsing();
        return;
    case Qt::Key_Tab:
        frame_->Model().history().stopBrowsing();
        if (frame_->OutputView()) frame_->OutputView()->setFocus();
        return;
    default: QLineEdit::keyReleaseEvent(event);
    }
}

// Replaces the line edit's standard menu with the window's own edit commands, enabled by the same
// test as in the main menu.
void CommandEditCtrl::contextMenuEvent(QContextMenuEvent* event) {
    QMenu menu(this);
    for (const auto& [id, text] : {std::pair{CScrWnd::kCmdEditCopy, "&Copy"}, {CScrWnd::kCmdEditPaste, "&Paste"},
                                   {CScrWnd::kCmdEditCut, "Cu&t"}, {CScrWnd::kCmdEditClear, "&Delete"},
                                   {CScrWnd::kCmdEditUndo, "&Undo"}}) {
        QAction* action = menu.addAction(QString::fromLatin1(text));
        action->setData(id);
        action->setEnabled(frame_->Enabled(id));
        // By its action, as every window's item: a command given under work
        // is carried out by the action (greyed_by_work.h), not handed back.
        connect(action, &QAction::triggered, this, [this, id = id] { frame_->OnCommand(id); });
    }
    // The menu lives on the stack; exec() returns after it has closed, so its actions exist as
    // long as they can be chosen.
    menu.exec(event->globalPos());
}
