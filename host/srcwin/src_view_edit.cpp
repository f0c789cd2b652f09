// Edit mode: the editor laid over the view, the locks the file is edited
// under, saving, the modified mark in the title and the main window's
// panes while sources are edited.
#include "host/srcwin/src_view.h"

#include "host/frame/app/vqb_core_app.h"
#include "host/frame/commands/prompt_port.h"
#include "host/frame/errors/err_functions.h"
#include "host/frame/mainframe/main_frame.h"
#include "host/frame/mainframe/status_texts.h"
#include "host/frame/views/font_description.h"
#include "host/frame/views/option_menu.h"
#include "host/srcwin/source_edit_ctrl.h"
#include "host/srcwin/source_view_commands.h"
#include "host/srcwin/src_wnd.h"
#include "platform/ui/ui_services.h"

#include <QScrollBar>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

namespace cmd = qel::srcwin::cmd;
using qel::srcwin::kSourceMode;

namespace {

constexpr std::int32_t kCannotFindFile = 602;
constexpr std::int32_t kTooManyLines = 603;
constexpr std::int32_t kCannotSave = 604;
constexpr std::int32_t kFileInUse = 605;
// EditSave refuses a text with more lines than this: 65000 lines are still written, 65001 are not.
constexpr int kMostLines = 65000;

// Null when the widget's main window is not a CMainFrame, so callers test the result before they
// touch the status bar.
qel::host::CMainFrame* mainFrameOf(const QWidget* widget) {
    return qobject_cast<qel::host::CMainFrame*>(qel::host::mainWindowOf(widget));
}

std::string changedQuestion(const std::string& path) {
    return "\"" + path + "\" has changed. Do you want to save it?";
}

}  // namespace

// Toggles edit mode. On the way in, the checks come first and change nothing; then the editor is
// built and loaded, and only a loaded editor is stored in edit_. The other methods take a set
// edit_ as the sign of edit mode, so a failed start leaves the plain view as it was.
void CSrcView::OnOptionEditOnoff() {
    if (edit_) {
        endEditMode();
        return;
    }
    if (model_->displayMode() != kSourceMode) return;
    const std::string path = model_->file().GetFilePath();
    std::error_code error;
    if (path.empty()) {
        ShowError(kCannotFindFile, "nothing...");
        return;
    }
    // The error_code form does not throw. A path that cannot be queried gives false and is
    // reported like a missing file.
    if (!std::filesystem::exists(path, error)) {
        ShowError(kCannotFindFile, path.c_str());
        return;
    }
    if (qel::srcwin::FileAccess::IsAlreadyOpenFile(path)) {
        ShowError(kFileInUse, path.c_str());
        return;
    }
    // The viewport is the parent, so the editor lies over the drawn source and Qt destroys it with
    // the view if edit mode is still on then.
    auto* edit = new SourceEditCtrl(viewport());
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    const auto& colors = model_->colors();
    edit->SetBackColor(colors.m_BkColorText);
    edit->SetTextColor(colors.m_ColorText);
    CSrcWnd* f = frame();
    // The change notices of loading add no mark.
    if (f) f->m_bModified = 1;
    // Undoes what was done so far: the editor, the frame's flag and the hidden scroll bars. edit_
    // has not been set yet and needs no reset.
    if (!edit->LoadFile(path)) {
        delete edit;
        if (f) f->m_bModified = 0;
        setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        return;
    }
    edit_ = edit;
    CalcFont();
    edit->SetFont(qel::host::fontFromDescription(FontDescription()));
    edit->SetTabStops(model_->tabWidth());
    edit->ScrollToLine(model_->topLine() - 1);
    // The loaded text is the starting point: undo cannot go back past it, and endEditMode asks
    // about saving only after a real change.
    edit->document()->setModified(false);
    edit->document()->clearUndoRedoStacks();
    // Connected after the load, so signals sent while the file was read do not arrive through
    // these. With the view as context object, the connections end when the view is destroyed.
    connect(edit, &SourceEditCtrl::modifiedText, this, [this](int modified) { SetEditModifiedFlag(unsigned(modified)); });
    connect(edit, &SourceEditCtrl::caretMoved, this, [this] { DispCaret_StatusBar(1); });
    connect(edit, &SourceEditCtrl::command, this, [this](std::uint32_t id) { OnCommand(id); });
    layoutEditCtrl();
    edit->show();
    edit->setFocus();
    const auto& core = Core();
    // Entry points of the core may be null and are tested before use. This count is paired with
    // the decrement in endEditMode.
    if (core.SRCINFO_Edit_IncrementNumOfEdit) core.SRCINFO_Edit_IncrementNumOfEdit();
    share_.SetShareReadFile(edit->GetFilePath());
    ChangePane_StatusBar();
    SetEditModifiedFlag(0);
}

// Leaves edit mode; edit_ must be set, as OnOptionEditOnoff has checked. Cancel, or a save that
// fails, returns before anything is torn down, so the user goes on editing with the text intact.
// No drops the changes. The path is copied first because the editor is deleted before the path is
// used again.
void CSrcView::endEditMode() {
    const std::string path = edit_->GetFilePath();
    if (edit_->document()->isModified()) {
        const auto answer = qel::ui::uiServices().messageBox(changedQuestion(path), "Warning",
                                                             qel::ui::Buttons::YesNoCancel, qel::ui::Icon::Warning);
        if (answer == qel::ui::Answer::Cancel) return;
        if (answer == qel::ui::Answer::Yes && !EditSave(path.c_str())) return;
    }
    delete edit_;
    edit_ = nullptr;
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // Shows the file again in the plain view. The top line is the editor's last one if EditSave
    // stored it, otherwise the one the view had before.
    ChgViewSource(path.c_str(), model_->topLine());
    SetHScrollRange(256);
    SetHScrollPos(0);
    const auto& core = Core();
    if (core.SRCINFO_Edit_DecrementNumOfEdit) core.SRCINFO_Edit_DecrementNumOfEdit();
    share_.Release();
    ChangePane_StatusBar();
    SetEditModifiedFlag(0);
}

// Returns 1 once the text is written. It returns 0 without an editor, with too many lines, when
// the dialog is cancelled or when writing fails. A null or empty path, or an existing read-only
// file, leads to the file dialog. The title mark is left to the callers, which clear it with
// SetEditModifiedFlag(0).
int CSrcView::EditSave(const char* path) {
    if (!edit_) return 0;
    if (edit_->LineCount() > kMostLines) {
        ShowError(kTooManyLines, std::uint32_t(kMostLines));
        return 0;
    }
    std::string target = path ? path : "";
    std::error_code error;
    if (!target.empty() && std::filesystem::exists(target, error) && qel::srcwin::FileAccess::IsReadOnlyFile(target))
        target.clear();
    if (target.empty()) {
        qel::host::FileDialogRequest request;
        request.title = "Edit Save";
        request.filter = "All Files (*.*)|*.*||";
        request.initialName = edit_->GetFilePath();
        const auto chosen = vqbApp().Prompt().saveFile(request);
        if (!chosen) return 0;
        target = *chosen;
    }
    // The view's own hold on the file is given up for the write. It is taken again below whether
    // or not the write worked, on the path the editor reports by then.
    share_.Release();
    const int saved = edit_->SaveFile(target);
    if (!saved) {
        const int error = edit_->LastError();
        // Refused permission and a read-only file system are shown in the system's own words;
        // other failures go through the numbered error with the code attached.
        if (error == EACCES || error == EROFS) {
            qel::ui::uiServices().messageBox(std::strerror(error), "Error", qel::ui::Buttons::Ok,
                                             qel::ui::Icon::Information);
        } else {
            ShowError(kCannotSave, target.c_str(), std::uint32_t(error));
        }
    }
    share_.SetShareReadFile(edit_->GetFilePath());
    if (!saved) return 0;
    model_->setTopLine(edit_->FirstVisibleLine() + 1);
    if (CSrcWnd* f = frame()) f->SetFilename(target);
    // With the document unmodified, a plain Save does nothing and leaving edit mode asks nothing
    // until the next change.
    edit_->document()->setModified(false);
    const auto& core = Core();
    if (core.SRCINFO_TimeStamp_SetCheckFlag) core.SRCINFO_TimeStamp_SetCheckFlag();
    return 1;
}

// The old m_bModified decides whether a mark is added, so it is stored only after the comparison.
// "main.c" becomes "main.c *" on the first 1 and stays so on further ones. Removal looks at the
// title's ending instead, so a repeated 0 cuts nothing more.
long CSrcView::SetEditModifiedFlag(unsigned modified, long) {
    CSrcWnd* f = frame();
    if (!f) return 1;
    QString title = f->windowTitle();
    if (f->m_bModified != 1 && modified == 1) title += QStringLiteral(" *");
    else if (modified == 0 && title.endsWith(QStringLiteral(" *"))) title.chop(2);
    f->m_bModified = int(modified);
    f->setWindowTitle(title);
    return 1;
}

void CSrcView::ChangePane_StatusBar() {
    auto* main = mainFrameOf(this);
    if (!main) return;
    const auto& core = Core();
    main->SetStatusRunState(0);
    const auto time = qel::host::measuredTime(core);
    main->SetStatusMeasure(time ? time->c_str() : nullptr);
    const auto cause = qel::host::breakCause(core);
    main->SetStatusBreak(cause ? cause->c_str() : nullptr);
    main->SetStatusCommType();
    DispCaret_StatusBar(1);
}

void CSrcView::DispCaret_StatusBar(int show) {
    auto* main = mainFrameOf(this);
    if (!main) return;
    char text[64];
    if (show == 1 && edit_) {
        int line = 0;
        int column = 0;
        edit_->PosToLineCol(edit_->GetCaretPos(), &line, &column);
        std::snprintf(text, sizeof text, "EDIT: ( %5d, %5d )", line + 1, column);
    } else {
        const auto& core = Core();
        std::snprintf(text, sizeof text, "EDIT: %d", core.SRCINFO_Edit_GetNumOfEdit ? core.SRCINFO_Edit_GetNumOfEdit() : 0);
    }
    main->SetStatusEditPos(text);
}

// Asks no question and does not look at the modified state: an open editor is written. False means
// the text was not saved, for instance because the file dialog was cancelled.
bool CSrcView::SaveBeforeClose() {
    if (!edit_) return true;
    return EditSave(edit_->GetFilePath().c_str()) == 1;
}

// Acts only if the file is the one shown here, compared without regard to case; otherwise it
// returns silently. OnOptionEditOnoff is a toggle, so it is called only without an editor, and
// edit_ is tested again because entering edit mode can fail.
void CSrcView::TagJump_toEdit(const char* file, unsigned long line) {
    if (!file || model_->displayMode() != kSourceMode) return;
    const std::string shown = GetDispFilePath();
    if (QString::fromLocal8Bit(shown.c_str()).compare(QString::fromLocal8Bit(file), Qt::CaseInsensitive) != 0)
        return;
    if (CSrcWnd* f = frame(); f && f->isMinimized()) f->showNormal();
    if (!edit_) OnOptionEditOnoff();
    if (!edit_) return;
    edit_->ScrollToLine(int(line) - 1);
    ChangePane_StatusBar();
}

void CSrcView::layoutEditCtrl() {
    if (edit_) edit_->setGeometry(viewport()->rect());
}

// The first switch takes the commands that handle a missing editor themselves; the second needs
// one.
void CSrcView::onEditCommand(std::uint32_t id) {
    switch (id) {
    case cmd::kEditOn: OnOptionEditOnoff(); return;
    case cmd::kEditSave:
        // Saves only a changed text, and clears the mark only if the save succeeded.
        if (edit_ && edit_->document()->isModified() && EditSave(edit_->GetFilePath().c_str())) SetEditModifiedFlag(0);
        return;
    case cmd::kEditSaveAs:
        // The null path forces the file dialog, and an unchanged text is written too.
        if (edit_ && EditSave(nullptr)) SetEditModifiedFlag(0);
        return;
    case cmd::kEditSaveAll: {
        const auto& core = Core();
        if (core.EVT_Happen) core.EVT_Happen(1207);
        return;
    }
    default: break;
    }
    if (!edit_) return;
    switch (id) {
    case cmd::kPaste: edit_->paste(); break;
    case cmd::kCut: edit_->cut(); break;
    // Without a selection this removes nothing.
    case cmd::kDelete: edit_->textCursor().removeSelectedText(); break;
    case cmd::kUndo: edit_->undo(); break;
    case cmd::kCopy: edit_->copy(); break;
    default: break;
    }
}

void CSrcView::focusOutEvent(QFocusEvent* event) {
    CVqbView::focusOutEvent(event);
    DispCaret_StatusBar(0);
}
