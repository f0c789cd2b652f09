// The source view's find, watch, function, editor and Save Mix commands,
// and the C-watch tip of the word the mouse rests on.
#include "host/srcwin/src_view.h"

#include "host/datawin/asmwatch/add_asm_watch.h"
#include "host/datawin/cwatch/cwatch_wnd.h"
#include "host/frame/app/vqb_core_app.h"
#include "host/frame/commands/prompt_port.h"
#include "host/frame/dialogs/find_dlg.h"
#include "host/frame/errors/file_error.h"
#include "host/frame/idelink/ide_link.h"
#include "host/frame/profile/profile_functions.h"
#include "host/frame/rundialogs/func_select_dlg.h"
#include "host/frame/views/font_description.h"
#include "host/srcwin/edit_request.h"
#include "host/srcwin/source_edit_ctrl.h"
#include "host/srcwin/source_view_commands.h"
#include "host/srcwin/source_view_tools.h"
#include "platform/window/target_turn.h"

#include <QApplication>
#include <QCursor>
#include <QCursor>

#include <spawn.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <memory>

// POSIX leaves this declaration to the program. It hands the started editor the same environment
// as this process.
extern char** environ;

namespace cmd = qel::srcwin::cmd;
using qel::srcwin::kDisasmMode;
using qel::srcwin::kMixMode;
using qel::srcwin::kSourceMode;

namespace {

constexpr std::int32_t kCannotFind = 402;
constexpr std::int32_t kCannotStartEditor = 207;
// Longest piece of a search pattern, in bytes, that the not-found message repeats.
constexpr std::size_t kShownPattern = 256;

}  // namespace

// True means the id belongs here, even if nothing could be done, as for a watch command with no
// text selected. False leaves the id to the caller.
bool CSrcView::runToolCommand(std::uint32_t id) {
    std::string text;
    const bool selected = model_->GetFindString(text);
    switch (id) {
    case cmd::kFind: OnEditFind(); return true;
    case cmd::kViewSource: OnViewSource(); return true;
    case cmd::kAddCWatch:
        if (selected) AddCWatch(QString::fromLocal8Bit(text.c_str()));
        return true;
    case cmd::kAddCWatchPointer:
        if (selected) AddCWatchPointer(QString::fromLocal8Bit(text.c_str()));
        return true;
    case cmd::kAddAsmWatch:
        if (selected) AddAsmWatch(QString::fromLocal8Bit(text.c_str()));
        return true;
    case cmd::kBitAddAsmWatch:
        if (selected) AddBitAsmWatch(QString::fromLocal8Bit(text.c_str()));
        return true;
    case cmd::kJumpToFunction:
    case cmd::kOpenSourceWindow: {
        const char* file = nullptr;
        std::uint16_t line = 0;
        const bool resolved = selected && FuncToLine(text, &file, &line);
        // The selection is given up whether or not the name was found. The text was copied above,
        // so the lookup is not affected.
        model_->selectionLength = 0;
        if (id == cmd::kJumpToFunction) {
            if (resolved) ChgViewSource(file, std::max(line - 1, 1));
            return true;
        }
        // Without a known function the new window gets the file shown here, at the selected line.
        if (resolved) OpenSrcWin(file, std::max(line - 1, 1));
        else OpenSrcWin(model_->file().GetFilename().c_str(), std::max(model_->selectionLine, 1));
        return true;
    }
    case cmd::kOpenEditor: OnOptionOpenEditor(); return true;
    case cmd::kOpenWithZat: OnOptionOpenWithZat(); return true;
    case cmd::kSaveMix: SaveMix(); return true;
    default: return false;
    }
}

bool CSrcView::FuncToLine(const std::string& name, const char** file, std::uint16_t* line) {
    return model_->FuncToLine(name, file, line) == 1;
}

// OpenSourceWindow takes no arguments, so the file and line are set in the init fields before the
// call. The name is emptied afterwards so that it does not linger for a later window. A null file
// counts as an empty name, and a name too long for the buffer is cut but still terminated.
void CSrcView::OpenSrcWin(const char* file, long line) {
    m_bInitEditMode = 0;
    m_nInitLine = static_cast<unsigned long>(line);
    std::snprintf(m_szInitFilename, sizeof m_szInitFilename, "%s", file ? file : "");
    qel::srcwin::OpenSourceWindow();
    m_szInitFilename[0] = '\0';
}

void CSrcView::OnViewSource() {
    if (model_->mxMode()) {
        model_->MxViewSource();
        redrawAll();
        return;
    }
    CFuncSelectDlg dialog(this);
    dialog.SetFileName(QString::fromLocal8Bit(model_->file().GetFilename().c_str()));
    if (dialog.exec() != QDialog::Accepted) return;
    const std::string file = dialog.FileName().toLocal8Bit().toStdString();
    const bool function = !dialog.FunctionName().isEmpty();
    model_->ViewSourceChosen(file, function ? std::max(dialog.Line(), 1) : 0, dialog.Address());
    redrawAll();
}

// Keeps one dialog per view: while find_ is set, the command only brings it forward. event() sets
// find_ back to null when the dialog reports that it closed. The dialog starts with the editor's
// selection in edit mode, otherwise with the model's.
void CSrcView::OnEditFind() {
    if (find_) {
        find_->activateWindow();
        return;
    }
    find_ = new CFindDlg(FindOwner{this});
    if (!find_->Create()) {
        find_ = nullptr;
        return;
    }
    std::string text;
    if (edit_) text = edit_->textCursor().selectedText().toLocal8Bit().toStdString();
    else if (!model_->GetFindString(text)) text.clear();
    find_->SetFindString(QString::fromLocal8Bit(text.c_str()));
}

// Runs for each find-next notice that event() receives, and reads the pattern and options afresh
// from the open dialog. Disassembly is not searched, and an empty pattern is ignored without a
// message.
void CSrcView::FindString() {
    if (!find_ || model_->displayMode() == kDisasmMode) return;
    const std::string pattern = find_->GetFindString().toLocal8Bit().toStdString();
    if (pattern.empty()) return;
    // Bit 1 means ignore case, the reverse of the dialog's box; bit 2 means wildcards. Match case
    // off with wildcards on gives 3, match case on alone gives 0.
    const std::int32_t flags = (find_->MatchCase() ? 0 : 1) | (find_->WildCard() ? 2 : 0);
    const bool down = find_->SearchDown() != 0;
    int found = 0;
    if (edit_) {
        found = edit_->FindText(pattern, flags, down);
        DispCaret_StatusBar(1);
    } else {
        found = model_->DoFindString(pattern, flags, down);
        redrawAll();
    }
    if (!found) ShowError(kCannotFind, pattern.substr(0, kShownPattern).c_str());
}

// Starts the configured editor on the shown file. The settings are read again on each call, so a
// changed editor takes effect at once.
void CSrcView::OnOptionOpenEditor() {
    char editor[1024] = {};
    char parameters[1024] = {};
    const auto& core = Core();
    if (core.ENV_Read_Editor) core.ENV_Read_Editor(editor, parameters, sizeof editor);
    // Both texts end inside their buffers whatever the core wrote.
    editor[sizeof editor - 1] = parameters[sizeof parameters - 1] = '\0';
    editor_ = editor;
    editorParameters_ = parameters;
    auto& m = *model_;
    std::int32_t line = 1;
    std::int32_t column = 1;
    if (m.displayMode() == kSourceMode) {
        line = m.selectionLine;
        column = m.selectionColumn + 1;
    } else {
        std::uint16_t found = 0;
        const char* file = nullptr;
        if (m.lineToAddr().SearchAddrToLine(m.selectedAddress, &found, &file, -1)) line = found;
    }
    std::vector<std::string> words{editor_};
    for (std::string& word : qel::srcwin::EditorArguments(editorParameters_, m.file().GetFilePath(), line, column))
        words.push_back(std::move(word));
    std::vector<char*> argv;
    // These pointers lead into the strings of words, so words must not change from here until the
    // editor is started. The list has to end with a null.
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    // The name is searched for in PATH. Failure comes back as the return value, and an empty
    // setting is reported without trying to start anything.
    if (editor_.empty() || ::posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) {
        ShowError(kCannotStartEditor, editor_.c_str());
        return;
    }
    // Nothing waits for the editor; it is collected once it ends.
    editors_.push_back(pid);
    // waitpid gives 0 for an editor that still runs, and that one is kept. An ended one has just
    // been collected, and an error means there is nothing to wait for; both leave the list.
    for (auto it = editors_.begin(); it != editors_.end();)
        it = ::waitpid(*it, nullptr, WNOHANG) != 0 ? editors_.erase(it) : it + 1;
}

void CSrcView::OnOptionOpenWithZat() {
    auto& link = qel::host::idelink::ideLink();
    const std::string path = model_->file().GetFilePath();
    if (link.OpenFile(path.c_str(), std::uint32_t(model_->IdeLine()), 1)) return;
    // An editor's problems were shown by the link; nobody listening was not.
    if (link.mode() != qel::host::idelink::LinkMode::Editor) ShowError(kCannotStartEditor, path.c_str());
}

void CSrcView::SaveMix() {
    qel::host::FileDialogRequest request;
    request.title = "Save Mix Data";
    request.filter = "Text Files (*.txt)|*.txt|All Files (*.*)|*.*||";
    request.defaultExtension = "txt";
    auto chosen = vqbApp().Prompt().saveFile(request);
    if (!chosen) return;
    // A name without an extension gets one: "mix" becomes "mix.txt", while "mix.lst" stays.
    if (std::filesystem::path(*chosen).extension().empty()) *chosen += ".txt";
    const auto& core = Core();
    // The digit count falls back to 8 when the core cannot be asked or its answer is not positive.
    const int digits = core.IN1_Get_mcu_info ? core.IN1_Get_mcu_info(264) : 8;
    const int error = qel::srcwin::WriteMixListing(*model_, *chosen, digits > 0 ? digits : 8);
    viewport()->update();
    if (error != 0) qel::host::ShowFileError(*chosen, error);
}

// Opens the tip for the expression under the point: the whole selection if the point lies in it,
// otherwise the word there. An empty expression or an empty answer opens nothing.
void CSrcView::PrintCwatch(QPoint point) {
    // An evaluation reads the target: inside running work it would take
    // that work's replies. Once the work returns, the timer comes back here.
    if (qel::win::targetTurnHeld()) {
        // The point is kept and the timer set again, so the tip is put off rather than lost.
        tipPoint_ = point;
        tipTimer_.start(kTipRetryMs);
        return;
    }
    if (!inActiveFrame()) return;
    auto& m = *model_;
    // The character height divides below, so it must not be zero.
    if (GetcyChar() <= 0 || GetcxChar() <= 0) return;
    const std::int32_t line = point.y() / GetcyChar() + std::max(m.topLine(), 1) - 1;
    const std::int32_t column = textColumnAt(point);
    std::string expression;
    if (line == m.selectionLine && selectionRect_.contains(point)) {
        if (!m.GetFindString(expression)) return;
    } else {
        expression = qel::srcwin::WordAt(m.file().GetLine(line), column);
    }
    if (expression.empty()) return;
    const auto& core = Core();
    std::uint32_t scope = 0;
    std::uint32_t frameBase = 0;
    if (!core.CEXP_Get_UpDown_Addr || !core.CEXP_Get_UpDown_Addr(&scope, &frameBase)) {
        // The scope is the address the core names for the chosen call level; if it names none,
        // whatever it left behind is dropped and the program counter is used.
        scope = 0;
        if (core.IN1_Get_PC) core.IN1_Get_PC(&scope);
    }
    lastTip_ = qel::srcwin::CWatchTipText(core, expression, scope);
    if (lastTip_.empty()) return;
    QFont shown = qel::host::fontFromDescription(FontDescription());
    tip_.OpenWindow(viewport(), point, QString::fromLocal8Bit(lastTip_.c_str()), &shown);
}

// Asks again for the value under the resting mouse. The old tip goes first, so nothing is shown if
// the mouse is no longer over source text.
void CSrcView::RefreshTip() {
    const QPoint at = viewport()->mapFromGlobal(QCursor::pos());
    // A tip left from before shows a value that may no longer hold.
    tip_.ShowWindow(CVqbTip::kHide);
    QRect cell;
    // The order matters: GetRectColumn fills the cell that the last test compares with.
    if (!viewport()->rect().contains(at) || model_->displayMode() != qel::srcwin::kSourceMode ||
        !GetRectColumn(kColText, 0, cell) || at.x() <= cell.left())
        return;
    tipPoint_ = at;
    PrintCwatch(at);
}
