/*
 * One table of commands supplies the option menu and the texts of the toolbar buttons, so both use
 * the same prompts. The constructor sets up the frame and places a bar of seven fields above its
 * content. The view then drives the frame: it shows or hides the bar, writes its texts, and blocks
 * the Close entry of the system menu while the target runs.
 */
#include "addins/rtos/tasktrace/cos_trace_wnd.h"

#include "addins/rtos/tasktrace/task_dialog_bar.h"
#include "addins/rtos/tasktrace/task_trace_view_model.h"
#include "addins/rtos/tasktrace/task_window_commands.h"

#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QVBoxLayout>

using namespace qel::rtos;
using namespace qel::rtos::os_trace_command;

namespace {

// An entry with id 0 and no text divides two groups. Each prompt holds a long text and a short
// one, parted by a newline.
const TaskMenuItem kItems[] = {
    {kFont, "&Font...", "", false},
    {0, "", "", false},
    {kMarkS, "Mark &S", "Move start marker into display area\nStart Marker", false},
    {kMarkE, "Mark &E", "Move end marker into display area\nEnd Marker", false},
    {kIndicator, "&Indicator", "Move indicator into display area\nIndicator", false},
    {0, "", "", false},
    {kAdjust, "Ad&just", "Adjust range of start and end marker to full width of display area\nAdjust", false},
    {kExpand, "E&xpand", "Expand scale factor of display\nExpand", false},
    {kReduce, "&Reduce", "Reduce scale factor of display\nReduce", false},
    {0, "", "", false},
    {kAfter, "&After", "Set measurement range condition to After\nAfter", true},
    {kBreak, "&Break", "Set measurement range condition to Break\nBreak", true},
    {0, "", "", false},
    {kTraceStop, "Trace Sto&p", "Stop measuring\nStop", false},
    {kTraceRestart, "Trace Res&tart", "Restart measuring\nRe-Start", false},
    {0, "", "", false},
    {kValue, "&Value...", "Set value\nSet", false},
    {kColor, "&Color...", "Change display color\nColor", false},
    {kRtos, "RT&OS...", "Set target RTOS information\nRTOS", false},
};

}  // namespace

QMenu* COSTraceWnd::OptionMenu() {
    // Made on the first call and shared by every trace frame, so no single frame owns it.
    static QMenu* menu = makeTaskOptionMenu(kItems);
    return menu;
}

COSTraceWnd::COSTraceWnd(QWidget* parent) : CVqbCoreWnd(parent) {
    m_strWndName = QStringLiteral("Task Trace Window");
    m_strTitle = QStringLiteral("Task Trace Window");
    m_pWindowMenu = OptionMenu();
    // A zero parts the button groups as it does in the menu table. The zeros are counted as well:
    // 10 commands and 3 zeros give a default count of 13.
    m_DefaultButtons = {kMarkS, kMarkE, kIndicator, 0, kAdjust, kExpand, kReduce, 0, kAfter, kBreak, 0, kTraceStop,
                        kTraceRestart};
    for (const TaskMenuItem& item : kItems) {
        // Picks the toolbar commands by the numeric order of their ids, so a new command with an
        // id inside this range gets a button text too.
        if (item.id >= kMarkS && item.id <= kTraceRestart) m_ButtonTexts.emplace_back(item.id, taskButtonText(item.prompt));
    }
    m_nDefaultButtonCount = static_cast<int>(m_DefaultButtons.size());
    m_nImageHeight = 16;
    m_nImageWidth = 16;
    m_dwHelpTopic = 3030;

    // The order of these seven entries fixes the order of the fields, and the view model's
    // DialogBarTexts must deliver its texts in that same order.
    auto [bar, edits] = makeDialogBar("739", {{"Indicator:", 4171, 2, 16},
                                              {"Mark:", 4168, 2, 16},
                                              {"-", 4169, 2, 16},
                                              {"=", 4170, 2, 16},
                                              {"Scale: *", 4172, 1, 10},
                                              {"Grid:", 4173, 2, 16},
                                              {"Area:", 4174, 1, 5}});
    bar_ = bar;
    std::copy(edits.begin(), edits.end(), fields_.begin());
    // Placed at index 0 to stand above the frame's content; the cast relies on the base class
    // using a QVBoxLayout.
    static_cast<QVBoxLayout*>(widget()->layout())->insertWidget(0, bar_);
}

COSTraceWnd::~COSTraceWnd() = default;

void COSTraceWnd::ShowDialogBar(bool shown) {
    // isVisibleTo gives the bar's own state even while the frame is not shown yet, and an
    // unchanged state costs no new layout.
    if (bar_->isVisibleTo(this) != shown) bar_->setVisible(shown);
}

void COSTraceWnd::SetDialogBarTexts(const std::array<std::string, 7>& texts) {
    for (std::size_t i = 0; i < texts.size(); ++i) fields_[i]->setText(QString::fromStdString(texts[i]));
}

void COSTraceWnd::EnableClose(bool enabled) {
    // The Close entry is found by its standard shortcut or by its text, and every action that
    // matches is switched. A frame without a system menu is left as it is.
    if (QMenu* menu = systemMenu()) {
        for (QAction* action : menu->actions()) {
            if (action->shortcut() == QKeySequence::Close || action->text().contains(QStringLiteral("Close")))
                action->setEnabled(enabled);
        }
    }
}

// Answers from the first action that matches by the same test as EnableClose. Without a menu or a
// matching action the result is true, since nothing there has been disabled.
bool COSTraceWnd::CloseEnabled() const {
    if (QMenu* menu = systemMenu()) {
        for (QAction* action : menu->actions()) {
            if (action->shortcut() == QKeySequence::Close || action->text().contains(QStringLiteral("Close")))
                return action->isEnabled();
        }
    }
    return true;
}
