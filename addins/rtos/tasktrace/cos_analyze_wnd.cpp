/*
 * The constructor fills in the frame's names, menu and button and puts the mark bar above the
 * frame's content. After that the frame is passive: the view decides when the bar shows and what
 * its three fields say.
 */
#include "addins/rtos/tasktrace/cos_analyze_wnd.h"

#include "addins/rtos/tasktrace/task_analysis_model.h"
#include "addins/rtos/tasktrace/task_dialog_bar.h"
#include "addins/rtos/tasktrace/task_window_commands.h"

#include <QLineEdit>
#include <QVBoxLayout>

using namespace qel::rtos;

namespace {
constexpr const char* kRunTimePrompt = "CPU occupancy status display mode\nRun Time";
}

QMenu* COSAnalyzeWnd::OptionMenu() {
    static const TaskMenuItem items[] = {{os_analyze_command::kFont, "&Font...", "", false},
                                         {os_analyze_command::kRunTime, "&Run Time", kRunTimePrompt, true}};
    // Built on the first call and shared by every frame of this kind, so a frame must not delete
    // it.
    static QMenu* menu = makeTaskOptionMenu(items);
    return menu;
}

COSAnalyzeWnd::COSAnalyzeWnd(QWidget* parent) : CVqbCoreWnd(parent) {
    m_strWndName = QStringLiteral("Task Analyze Window");
    m_strTitle = QStringLiteral("Task Analyze Window");
    m_pWindowMenu = OptionMenu();
    m_DefaultButtons = {os_analyze_command::kRunTime};
    m_ButtonTexts = {{os_analyze_command::kRunTime, taskButtonText(kRunTimePrompt)}};
    m_nDefaultButtonCount = 1;
    m_nImageHeight = 16;
    m_nImageWidth = 16;
    m_dwHelpTopic = 3040;

    // The edits come back in the order of the labels, which fixes the indexes below.
    auto [bar, edits] = makeDialogBar("740", {{"Mark:", 4175, 1, 16}, {"-", 4176, 1, 16}, {"=", 4177, 1, 16}});
    markBar_ = bar;
    start_ = edits[0];
    end_ = edits[1];
    difference_ = edits[2];
    // Index 0 puts the bar above what the base class laid out. The cast is unchecked and relies on
    // that layout being a QVBoxLayout.
    static_cast<QVBoxLayout*>(widget()->layout())->insertWidget(0, markBar_);
}

COSAnalyzeWnd::~COSAnalyzeWnd() = default;

void COSAnalyzeWnd::ShowMarkBar(bool shown) {
    // isVisibleTo tells whether the bar would show once the frame does, so the test also works
    // before the frame is on screen.
    if (markBar_->isVisibleTo(this) != shown) markBar_->setVisible(shown);
}

void COSAnalyzeWnd::SetMarkTexts(const QString& start, const QString& end, const QString& difference) {
    start_->setText(start);
    end_->setText(end);
    difference_->setText(difference);
}
