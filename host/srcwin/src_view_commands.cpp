// The source view's commands: mode, layout, tab, view, colour, coverage,
// the break, come and program-counter commands, and the states their menu
// items and buttons show.
#include "host/srcwin/src_view.h"

#include "host/datawin/dialogs/disp_address_dlg.h"
#include "host/datawin/dialogs/disp_area_dlg.h"
#include "host/datawin/dialogs/src_address_dlg.h"
#include "host/datawin/lineasm/line_asm_dlg.h"
#include "host/frame/rundialogs/pass_count_dlg.h"
#include "host/frame/app/run_state.h"
#include "host/frame/app/vqb_core_app.h"
#include "host/frame/dialogs/tab_dlg.h"
#include "host/frame/errors/err_functions.h"
#include "host/frame/idelink/ide_link.h"
#include "host/frame/mainframe/brief_target_work.h"
#include "host/frame/mainframe/main_frame.h"
#include "host/frame/views/option_menu.h"
#include "host/frame/commands/prompt_port.h"
#include "host/srcwin/cov_base.h"
#include "host/srcwin/source_edit_ctrl.h"
#include "host/srcwin/source_view_commands.h"
#include "host/srcwin/src_color_dlg.h"
#include "host/srcwin/src_wnd.h"

#include <QApplication>

#include <cstdlib>
#include <iterator>
#include <QClipboard>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScrollBar>

namespace cmd = qel::srcwin::cmd;
using qel::srcwin::kDisasmMode;
using qel::srcwin::kGroupAddress;
using qel::srcwin::kGroupCode;
using qel::srcwin::kGroupLine;
using qel::srcwin::kMixMode;
using qel::srcwin::kServiceCoverage;
using qel::srcwin::kServiceLineAssembler;
using qel::srcwin::kSourceMode;

namespace {

// Runs the source view's menu, tool bar and context menu commands and works out which of them are
// available. A command id enters through OnCommand, which first asks OnUpdateCommand for its state
// and drops it when disabled; the handlers therefore rely on conditions checked in commandState,
// such as a valid selected address. Handlers change the view model or call the debugger core's
// function table, then bring the layout, scroll bar and viewport up to date as needed. Core
// entries may be null, so they are tested before a call, and failed target operations end in
// ShowError.
constexpr std::int32_t kServiceCoverageBase = 1001;
constexpr std::int32_t kServiceCoverageSize = 1002;
constexpr std::int32_t kServicePassCounts = 1030;
constexpr long kHintColors = 1205;

// A core without this entry reports 0 for every service, so the comparisons with 0 below treat a
// missing function just like an unavailable service.
std::int32_t service(const qel::host::CoreFunctions& core, std::int32_t number) {
    return core.IN1_Get_service_info ? core.IN1_Get_service_info(number) : 0;
}

}  // namespace

// Gives null at each missing step: no MDI area, no active child window, or an active child that
// holds no source view. The search goes through all descendants of the child window, so the view
// need not be its direct child.
CSrcView* CSrcView::Active() {
    QMdiArea* area = vqbApp().GetMDIClient();
    QMdiSubWindow* frame = area ? area->activeSubWindow() : nullptr;
    return frame ? frame->findChild<CSrcView*>() : nullptr;
}

void CSrcView::redrawAll() {
    applyLayout();
    SetVScrollBar();
    viewport()->update();
}

void CSrcView::OnCommand(std::uint32_t id) {
    // The state is worked out afresh here, so a shortcut or a call from other code cannot run a
    // command whose menu item would be disabled. Several handlers use the selected address without
    // testing it and depend on this line.
    if (!OnUpdateCommand(id).enabled) return;
    switch (id) {
    case cmd::kFont: OnOptionFont(); return;
    case cmd::kTab: onTab(); return;
    case cmd::kColor: OnOptionColor(); return;
    case cmd::kViewAddress: onViewAddress(); return;
    case cmd::kViewPC: OnOptionViewPC(); return;
    case cmd::kView: onView(); return;
    case cmd::kLineAssemble: onLineAssemble(); return;
    case cmd::kMode:
    case cmd::kSourceMode:
    case cmd::kMixMode:
    case cmd::kDisasmMode: onModeCommand(id); return;
    case cmd::kLineArea:
    case cmd::kAddressArea:
    case cmd::kCodeArea: onLayoutCommand(id); return;
    case cmd::kCoverageOnOff:
    case cmd::kCoverageBase:
    case cmd::kCoverageClear:
    case cmd::kCoverageRefresh: onCoverageCommand(id); return;
    case cmd::kBreak: toggleBreakCommand(); return;
    case cmd::kCome: onCome(); return;
    case cmd::kSetPcHere: onSetPcHere(); return;
    case cmd::kCopy:
        // Copy is one id with two sources: the edit control's text in edit mode, otherwise the
        // selection the model keeps.
        if (IsEditMode()) onEditCommand(id);
        else copySelection();
        return;
    case cmd::kEditOn:
    case cmd::kEditSave:
    case cmd::kEditSaveAs:
    case cmd::kEditSaveAll:
    case cmd::kPaste:
    case cmd::kCut:
    case cmd::kDelete:
    case cmd::kUndo: onEditCommand(id); return;
    default:
        // The hardware events form a closed id range, both ends included. Other ids reach
        // runToolCommand only if commandState has a case that enables them, since its default
        // disables the rest; a new command needs a case there as well.
        if (id >= cmd::kFirstHardwareEvent && id <= cmd::kLastHardwareEvent) OnSetEventRButton(id);
        else runToolCommand(id);
        return;
    }
}

// A client's brief call leaves the look the target's own; a command given
// meanwhile waits for the call's end and is weighed then.
CVqbCoreWnd::CommandState CSrcView::OnUpdateCommand(std::uint32_t id) {
    return commandState(id, lookRunState() == 260);
}

// A view given its own core uses that core's run state as it is. Only a view on the program's core
// has the state adjusted for display.
std::int32_t CSrcView::lookRunState() const { return core_ ? runState() : qel::host::runStateForLook(runState()); }

// Returns the enabled flag first and the check mark second. The run state comes in as a parameter,
// so most answers depend on the argument and not on the target's state at this moment; Edit On is
// the exception and asks lookRunState itself.
CVqbCoreWnd::CommandState CSrcView::commandState(std::uint32_t id, bool running) {
    const auto& core = Core();
    auto& m = *model_;
    const bool editing = IsEditMode() != 0;
    const long mode = m.displayMode();
    switch (id) {
    case cmd::kFont:
        return {true, false};
    case cmd::kTab:
    case cmd::kView:
    case cmd::kViewPC:
    case cmd::kViewAddress:
    case cmd::kMode:
        return {!editing, false};
    case cmd::kColor:
        return {!editing, false};
    case cmd::kSourceMode:
        return {!editing && m.SourceModesEnabled(), mode == kSourceMode};
    case cmd::kMixMode:
        return {!editing && m.SourceModesEnabled(), mode == kMixMode};
    case cmd::kDisasmMode:
        return {!editing, mode == kDisasmMode};
    // A column group can be switched only where the mode allows it: line numbers not in
    // disassembly mode, code bytes not in source mode, addresses in every mode. The check mark
    // still tells the model's setting while the item is disabled.
    case cmd::kLineArea:
        return {!editing && mode != kDisasmMode, m.LayoutShown(kGroupLine)};
    case cmd::kAddressArea:
        return {!editing, m.LayoutShown(kGroupAddress)};
    case cmd::kCodeArea:
        return {!editing && mode != kSourceMode, m.LayoutShown(kGroupCode)};
    case cmd::kCoverageOnOff:
        // While the target runs, the display can be switched on but not off: running with
        // coverageDisplay false gives enabled, running with it true gives disabled.
        return {!editing && service(core, kServiceCoverage) != 0 && !(running && m.coverageDisplay),
                m.coverageDisplay};
    case cmd::kCoverageBase:
        return {!editing && service(core, kServiceCoverage) != 0 && service(core, kServiceCoverageBase) != 0 &&
                    !running,
                false};
    case cmd::kCoverageClear:
    case cmd::kCoverageRefresh:
        return {!editing && service(core, kServiceCoverage) != 0 && !running, false};
    case cmd::kBreak: {
        // Without a valid selected address the value in selectedAddress means nothing, so this
        // test comes before the area check that uses it.
        if (editing || !m.selectedAddressValid || !m.BreaksChangeable()) return {false, false};
        // An address outside the break area is still accepted when service 1009 answers exactly 1;
        // other non-zero answers do not count.
        return {m.InBreakArea(m.selectedAddress) || service(core, 1009) == 1, false};
    }
    case cmd::kCome:
        return {!editing && m.selectedAddressValid && !running, false};
    case cmd::kSetPcHere: {
        const bool loading = core.LOAD_IsLoading && core.LOAD_IsLoading() == 1;
        return {!loading && !editing && m.selectedAddressValid && !running, false};
    }
    case cmd::kLineAssemble:
        return {!editing && !running && service(core, kServiceLineAssembler) != 0, false};
    case cmd::kCopy:
        // EditCtrl() is non-null only in edit mode, so `editing` has to be tested before it is
        // dereferenced. The paste, cut, delete and undo cases below get the same protection from
        // the order of their && terms.
        if (editing) return {mode == kSourceMode && EditCtrl()->HasSelection(), false};
        return {mode == kSourceMode && m.selectionLength != 0, false};
    case cmd::kEditOn:
        // `editing` is the check mark here and not a condition, because the same command also ends
        // edit mode and must stay available during it.
        return {lookRunState() == 261 && mode == kSourceMode, editing};
    case cmd::kEditSave:
    case cmd::kEditSaveAs:
    case cmd::kEditSaveAll:
        return {editing, false};
    case cmd::kPaste:
        return {editing && mode == kSourceMode && EditCtrl()->canPaste(), false};
    case cmd::kCut:
    case cmd::kDelete:
        return {editing && mode == kSourceMode && EditCtrl()->HasSelection(), false};
    case cmd::kUndo:
        return {editing && mode == kSourceMode && EditCtrl()->document()->isUndoAvailable(), false};
    case cmd::kSaveMix:
        return {mode == kMixMode, false};
    case cmd::kJumpToFunction:
    case cmd::kAddCWatch:
    case cmd::kAddCWatchPointer:
    case cmd::kAddAsmWatch:
    case cmd::kBitAddAsmWatch:
        return {!editing && mode == kSourceMode, false};
    case cmd::kOpenSourceWindow:
        return {!editing && mode != kDisasmMode, false};
    case cmd::kFind:
        return {mode == kSourceMode, false};
    case cmd::kViewSource:
        return {!editing && core.LOAD_ChkSrcInfo && core.LOAD_ChkSrcInfo() == 1, false};
    case cmd::kOpenWithZat: {
        const auto& link = qel::host::idelink::ideLink();
        return {link.IsActive() && link.PartnerExists() && !m.file().GetFilePath().empty() && mode != kDisasmMode,
                false};
    }
    case cmd::kOpenEditor: {
        char editor[1024] = {};
        char parameters[1024] = {};
        if (core.ENV_Read_Editor) core.ENV_Read_Editor(editor, parameters, sizeof editor);
        // The last byte is forced to zero so that the buffer is a terminated string even if the
        // read filled it completely. With no read function the buffer stays empty and the command
        // is disabled.
        editor[sizeof editor - 1] = '\0';
        return {editor[0] != '\0' && mode != kDisasmMode, false};
    }
    default:
        return {id >= cmd::kFirstHardwareEvent && id <= cmd::kLastHardwareEvent, false};
    }
}

void CSrcView::onModeCommand(std::uint32_t id) {
    auto& m = *model_;
    // The general mode command steps through source, mixed, disassembly and back to source. In
    // mixed mode, for example, the id becomes kDisasmMode and the code below carries on as if that
    // item had been chosen.
    if (id == cmd::kMode) {
        const long mode = m.displayMode();
        id = mode == kSourceMode ? cmd::kMixMode : mode == kMixMode ? cmd::kDisasmMode : cmd::kSourceMode;
    }
    // The model switches first, and the mode is then read back from it instead of being derived
    // from the id, so the layout follows the mode the model really took.
    if (id == cmd::kSourceMode) m.OnSourceMode();
    else if (id == cmd::kMixMode) m.OnMixMode();
    else m.OnDisasmMode();
    // The layout of the new mode; derived views hear the change.
    SetDispMode(m.displayMode());
    redrawAll();
}

void CSrcView::onLayoutCommand(std::uint32_t id) {
    const std::int32_t group = id == cmd::kLineArea ? kGroupLine : id == cmd::kAddressArea ? kGroupAddress : kGroupCode;
    // The model's flag is flipped before the two layout calls. SetLayout is virtual, so a derived
    // view can react once the columns have been applied.
    model_->FlipLayout(group);
    applyLayout();
    SetLayout();
    viewport()->update();
}

void CSrcView::onTab() {
    CTab dialog(this);
    dialog.m_nTab = model_->tabWidth();
    if (dialog.exec() != QDialog::Accepted) return;
    model_->setTabWidth(dialog.m_nTab);
    // The mixed lines are rebuilt with the new tab width; in the other modes a repaint is enough.
    // A cancelled dialog returns earlier and leaves the width alone.
    if (model_->displayMode() == kMixMode) model_->RebuildMix();
    viewport()->update();
}

// Disassembly mode asks for an address; source and mixed mode for an
// address or a line of the file shown.
void CSrcView::onViewAddress() {
    auto& m = *model_;
    if (m.mxMode()) {
        m.MxViewAddress();
        redrawAll();
        return;
    }
    if (m.displayMode() == kDisasmMode) {
        CDispAddressDlg dialog(std::int32_t(m.topAddress()), this);
        if (dialog.DoModal() != QDialog::Accepted) return;
        if (m.mxMode()) m.disasm().Clear();
        ChgViewAddr(dialog.m_dwAddress);
        return;
    }
    CSrcAddressDlg dialog(0, this);
    if (dialog.DoModal() != QDialog::Accepted) return;
    if (dialog.m_nMode == 1) {
        if (m.mxMode()) m.disasm().Clear();
        ChgViewAddr(dialog.m_dwValue);
        return;
    }
    // The name is held in a local string so that the pointer passed on stays valid while the view
    // changes what it shows.
    const std::string file = m.file().GetFilename();
    if (m.displayMode() == kMixMode) ChgViewMix(file.c_str(), long(dialog.m_dwValue));
    else ChgViewSource(file.c_str(), long(dialog.m_dwValue));
}

// The choice is sent back through OnCommand and not straight to a handler, so its own conditions
// still apply: choosing source does nothing if the core reports no source information.
void CSrcView::onView() {
    CDispAreaDlg dialog(model_->displayMode() == kDisasmMode ? 0 : 1, this);
    switch (dialog.DoModal()) {
    case CDispAreaDlg::kAddress: OnCommand(cmd::kViewAddress); return;
    case CDispAreaDlg::kSource: OnCommand(cmd::kViewSource); return;
    case CDispAreaDlg::kPc: OnCommand(cmd::kViewPC); return;
    default: return;
    }
}

void CSrcView::onLineAssemble() {
    auto& m = *model_;
    std::uint32_t start = m.selectedAddress;
    // With no valid selection the assembler starts at the program counter. The address is read
    // into the model's selectedAddress, but selectedAddressValid stays false, so commands that
    // need a selected address remain disabled.
    if (!m.selectedAddressValid) {
        const auto& core = Core();
        if (core.IN1_Get_PC) core.IN1_Get_PC(&m.selectedAddress);
        start = m.selectedAddress;
    }
    CLineAsmDlg dialog(this);
    dialog.SetAddress(start);
    dialog.DoModal();
    viewport()->update();
}

void CSrcView::onCoverageCommand(std::uint32_t id) {
    const auto& core = Core();
    auto& m = *model_;
    switch (id) {
    case cmd::kCoverageOnOff:
        m.coverageDisplay = !m.coverageDisplay;
        viewport()->update();
        return;
    case cmd::kCoverageClear:
        // A missing function counts as a failed clear and shows the error too.
        if (!core.IN1_Clear_cv_data || !core.IN1_Clear_cv_data()) ShowError();
        return;
    case cmd::kCoverageBase: {
        const auto highest = core.IN1_Get_mcu_info ? std::uint32_t(core.IN1_Get_mcu_info(263)) : 0u;
        std::uint32_t base = 0;
        // Ends silently unless the base can be set. With a coverage size of 4096, a highest value
        // of 4095 returns here and 4096 goes on. The current base is read last, only after the
        // other tests pass, and becomes the dialog's starting value.
        if (service(core, kServiceCoverageBase) == 0 || highest < std::uint32_t(service(core, kServiceCoverageSize)) ||
            !core.IN1_Get_cv_base || !core.IN1_Get_cv_base(&base))
            return;
        OnCoverageBase(base);
        return;
    }
    default:
        return;  // Refresh: the next paint reads the coverage anyway.
    }
}

void CSrcView::toggleBreakCommand() {
    model_->ToggleBreakCommand(model_->selectedAddress);
    viewport()->update();
}

void CSrcView::onCome() {
    const auto& core = Core();
    auto& m = *model_;
    // The status pane is set before the call below, which holds up this function until it returns.
    // The cast gives null when the main window is of another class, and the pane is then left
    // alone.
    if (service(core, kServicePassCounts) != 0)
        if (auto* main = qobject_cast<qel::host::CMainFrame*>(qel::host::mainWindowOf(this)))
            main->SetStatusRunState(1);
    // Qt stacks override cursors, so each set needs its restore. It is restored before the result
    // is examined, so an error display does not appear under the wait cursor.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const int result = core.IN1_Come_exe ? core.IN1_Come_exe(m.pc(), m.selectedAddress) : 0;
    QApplication::restoreOverrideCursor();
    // Only 1 is success; a missing function yields 0 and is reported like a failure.
    if (result != 1) ShowError();
}

void CSrcView::onSetPcHere() {
    const auto& core = Core();
    if (!core.IN1_Put_PC || !core.IN1_Put_PC(model_->selectedAddress)) ShowError();
}

void CSrcView::copySelection() {
    std::string text;
    // When the model has no text to give, the clipboard keeps its content. The bytes are converted
    // from the local 8-bit encoding, as the clipboard takes Unicode.
    if (model_->GetFindString(text)) QApplication::clipboard()->setText(QString::fromLocal8Bit(text.c_str()));
}

void CSrcView::OnCoverageBase(std::uint32_t base) {
    CCovBase dialog(Core(), this);
    dialog.m_dwBase = base;
    // Nothing is read back from the dialog here; acceptance only leads to a repaint.
    if (dialog.DoModal() == QDialog::Accepted) viewport()->update();
}

void CSrcView::OnOptionColor() {
    auto& colors = qel::srcwin::SourceViewColors::shared();
    CSrcColorDlg dialog(this);
    // The two pointer tables are matched by index: entry i of `view` and entry i of `shown` must
    // name the same colour. A new colour has to be added to both at the same position, because the
    // loops take their length from `view` alone.
    std::uint32_t* view[] = {&colors.m_ColorText,    &colors.m_BkColorText,    &colors.m_ColorMix,
                             &colors.m_BkColorMix,   &colors.m_ColorPC,        &colors.m_BkColorPC,
                             &colors.m_ColorBP,      &colors.m_BkColorBP,      &colors.m_ColorCov,
                             &colors.m_BkColorCov,   &colors.m_ColorCovNone,   &colors.m_BkColorCovNone,
                             &colors.m_ColorCovUnkown, &colors.m_BkColorCovUnkown};
    std::uint32_t* shown[] = {&dialog.m_ColorText,    &dialog.m_BkColorText,    &dialog.m_ColorMix,
                              &dialog.m_BkColorMix,   &dialog.m_ColorPC,        &dialog.m_BkColorPC,
                              &dialog.m_ColorBP,      &dialog.m_BkColorBP,      &dialog.m_ColorCov,
                              &dialog.m_BkColorCov,   &dialog.m_ColorCovNone,   &dialog.m_BkColorCovNone,
                              &dialog.m_ColorCovUnkown, &dialog.m_BkColorCovUnkown};
    for (std::size_t i = 0; i < std::size(view); ++i) *shown[i] = *view[i];
    // The dialog worked on copies, so leaving here on cancel keeps the shared colours unchanged.
    if (dialog.DoModal() != QDialog::Accepted) return;
    for (std::size_t i = 0; i < std::size(view); ++i) *view[i] = *shown[i];
    const auto& core = Core();
    // Raised after the shared colours are written, so whoever handles the event reads the new
    // values.
    if (core.EVT_Happen) core.EVT_Happen(std::int32_t(kHintColors));
    viewport()->update();
}

void CSrcView::OnPassCount(std::uint32_t address) {
    const auto& core = Core();
    CPassCountDlg dialog(this);
    if (dialog.exec() != QDialog::Accepted) return;
    // The count belongs to the address passed in, not to the current selection. The repaint below
    // follows a failure as well as a success; only a cancelled dialog skips it.
    if (!core.IN1_Set_BP_Pass || !core.IN1_Set_BP_Pass(address, dialog.Count())) ShowError();
    viewport()->update();
}
