/*
 * Shows the model's lines in a list box and passes double clicks, commands and update hints to it.
 * The constructor gives the model callbacks for the shared counter, the document broadcast and the
 * list refill, so a change in the model comes back as Refill. OnInitialUpdate then finds the
 * frame, settings section and font, and fills the list for the first time. The font is written
 * back once, at the frame's close or at the latest in the destructor.
 */
#include "host/datawin/callstack/call_stack_view.h"

#include "host/datawin/window_settings.h"

#include "host/frame/app/core_functions.h"
#include "host/frame/commands/command_router.h"
#include "host/frame/commands/command_table.h"
#include "host/frame/mainframe/main_frame.h"
#include "host/frame/views/option_menu.h"
#include "host/frame/views/font_description.h"
#include "host/frame/views/vqb_core_wnd.h"
#include "host/frame/app/vqb_core_app.h"
#include "host/frame/app/vqb_doc.h"
#include "platform/module/module.h"
#include "host/srcwin/prg_view.h"
#include "host/srcwin/src_view.h"
#include "targetgui/api/cmd.h"

#include <QEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QSize>


using qel::host::coreFunctions;

namespace {
// Holds the first view made while no other is registered. Its destructor clears the pointer, and a
// view that already exists does not take its place.
CCallStackView* g_currentCallStackView = nullptr;

// T must be the entry's exact function pointer type, because the cast is unchecked. The result is
// null when the module is not loaded or lacks the name, so callers test it.
template <class T>
T targetGuiEntry(const char* name) {
    const qel::ModuleHandle gui = vqbApp().GetVqbGuiDllInstance();
    return gui ? reinterpret_cast<T>(qel::module::findEntryPoint(gui, name)) : nullptr;
}
}  // namespace

CCallStackView::CCallStackView(QWidget* parent) : CListBoxView(parent) {
    qel::host::CallStackPorts ports;
    // The command language keeps the counter; without it this window keeps
    // its own.
    if (auto get = targetGuiEntry<decltype(&CMD_GetUpDownCtr)>("CMD_GetUpDownCtr")) ports.getCounter = get;
    if (auto set = targetGuiEntry<decltype(&CMD_SetUpDownCtr)>("CMD_SetUpDownCtr"))
        ports.setCounter = [set](std::int32_t value) { set(value); };
    // The view passes itself as the sender. The qualified name calls CVqbCoreDoc's version
    // directly, even where CVqbDoc overrides it.
    ports.broadcast = [this](std::int32_t code) {
        // The plain broadcast: a frame choice implies no run state.
        if (CVqbDoc* document = vqbApp().GetDocument()) document->CVqbCoreDoc::UpdateAllViews(this, code);
    };
    ports.changed = [this] { Refill(); };
    // The ports must be filled in before this line, as the model's constructor already asks for
    // the counter. It does not call changed, which would reach Refill while model_ is still null.
    model_ = std::make_unique<qel::host::CallStackModel>(coreFunctions(), qel::host::standardDialogErrors(), ports);
    if (!g_currentCallStackView) g_currentCallStackView = this;
    ApplyFont(qel::host::globalDisplayFont());
}

CCallStackView::~CCallStackView() {
    // Covers a view destroyed without a close event on its frame; after a close that already
    // saved, it returns at once.
    SaveOnClose();
    if (g_currentCallStackView == this) g_currentCallStackView = nullptr;
}

CCallStackView* CCallStackView::Current() { return g_currentCallStackView; }

void CCallStackView::OnInitialUpdate() {
    CListBoxView::OnInitialUpdate();
    CVqbCoreWnd* frame = nullptr;
    // Climbs the parents to the nearest CVqbCoreWnd and leaves frame null if there is none.
    for (QWidget* up = parentWidget(); up && !frame; up = up->parentWidget()) frame = qobject_cast<CVqbCoreWnd*>(up);
    // The frame was made before it held this view: a first window gets a
    // size for a few frames.
    if (frame && !frame->HasSavedSize()) frame->resize(frame->sizeHint().expandedTo(QSize(420, 200)));
    // The filter lets eventFilter see the frame's close event. Without it the font would be saved
    // as late as the destructor.
    if (frame) frame->installEventFilter(this);
    // Fills section_ and key_, which SaveOnClose needs: while section_ is empty nothing is
    // written.
    qel::host::openingSection(frame, QStringLiteral("CallStackWindow"), section_, key_);
    qel::FontDescription font = fontDescription_;
    qel::host::readWindowFont(section_, key_, font);
    ApplyFont(font);
    model_->FillCallStack(false);
}

void CCallStackView::SaveOnClose() {
    // The close event and the destructor both lead here, and saved_ lets just the first one write.
    if (saved_ || section_.isEmpty()) return;
    saved_ = true;
    qel::host::forEachClosingSection(this, QStringLiteral("CallStackWindow"),
                                     [this](const QString& section, const QString& key) {
                                         qel::host::writeWindowFont(section, key, fontDescription_);
                                     });
}

bool CCallStackView::eventFilter(QObject* watched, QEvent* event) {
    // The event is merely observed and still goes on to the base class, so the close is not held
    // up.
    if (event->type() == QEvent::Close && qobject_cast<CVqbCoreWnd*>(watched)) SaveOnClose();
    return CListBoxView::eventFilter(watched, event);
}

void CCallStackView::OnUpdate(CVqbDocView*, long hint, void*) {
    // Hint 1200 means the global display font changed and replaces this window's own font. Other
    // hints go to the model, which ignores codes it doesn't know.
    if (hint == 1200) {
        ApplyFont(qel::host::globalDisplayFont());
        return;
    }
    model_->OnUpdate(static_cast<std::int32_t>(hint));
}

// Nothing to paint here, since the lines are list box items added by Refill.
void CCallStackView::OnDraw(QPainter*) {}

void CCallStackView::OnDblClkItem(int index) { model_->OnDblClkItem(index); }

// The font can be chosen at any time; the other commands need a selected line.
bool CCallStackView::Enabled(std::uint32_t id) const {
    if (id == kCmdFont) return true;
    return GetCurSel() >= 0;
}

void CCallStackView::OnCommand(std::uint32_t id) {
    switch (id) {
    case kCmdFont: {
        if (const auto choice = qel::host::chooseWindowFont(this, fontDescription_)) ApplyFont(choice->font);
        break;
    }
    case kCmdJump:
        if (GetCurSel() >= 0) model_->OnDblClkItem(GetCurSel());
        break;
    case kCmdNewWindow:
        ShowInNewSourceWindow();
        break;
    default:
        break;
    }
}

void CCallStackView::ShowInNewSourceWindow() {
    const int line = GetCurSel();
    if (line < 0 || line >= GetCount()) return;
    // The address is read before the command opens a window, so a list refilled meanwhile can't
    // change it.
    const auto address = GetItemData(line);
    if (auto* main = qobject_cast<qel::host::CMainFrame*>(qel::host::mainWindowOf(this)))
        main->router().run(qel::host::kCmdNewSourceWindow);
    // The window just opened is the last source view; a program view is
    // a source view too but never the new one.
    CSrcView* shown = nullptr;
    if (const CVqbDoc* document = vqbApp().GetDocument()) {
        // The loop runs on to the end without stopping, because the last match is wanted. A
        // CPrgView also passes the cast to CSrcView and has to be excluded by the second cast.
        for (CVqbDocView* view : document->Views()) {
            auto* source = dynamic_cast<CSrcView*>(view);
            if (source && !dynamic_cast<CPrgView*>(view)) shown = source;
        }
    }
    if (!shown) return;
    shown->ChgViewAddr(address);
    // The view sits inside an MDI sub-window at some depth; the nearest one is shown and made
    // active, and the search ends there.
    for (QWidget* up = shown->parentWidget(); up; up = up->parentWidget()) {
        if (auto* frame = qobject_cast<QMdiSubWindow*>(up)) {
            frame->show();
            if (QMdiArea* area = frame->mdiArea()) area->setActiveSubWindow(frame);
            break;
        }
    }
}

// Item data holds the jump address that ShowInNewSourceWindow reads back. GetCount() - 1 is the
// line just added, so this relies on AddString appending at the end; a sorted list would give
// addresses to the wrong lines. A selection of -1 stands for no line.
void CCallStackView::Refill() {
    ResetContent();
    for (const auto& line : model_->lines()) {
        AddString(line.text.c_str());
        SetItemData(GetCount() - 1, line.jumpAddress);
    }
    SetCurSel(model_->selectedLine().value_or(-1));
    // The list scrolls sideways by itself as far as its widest line.
}

void CCallStackView::ApplyFont(const qel::FontDescription& description) {
    // The description is kept beside the font itself, because SaveOnClose writes it and the font
    // dialog starts from it.
    fontDescription_ = description;
    SetFont(qel::host::fontFromDescription(description), true);
}
