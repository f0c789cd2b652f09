/*
 * Builds the option menus and read-only field bars of the trace frames. Each action carries its id
 * as data, and an opening popup passes that id to `state` to refresh the action. Both callbacks
 * are copied into the connections, so whatever they refer to must live as long as the menu. A
 * bar's fields are reached by id through the caller's map.
 */
#include "addins/rtos/kntrace/trace_frame_parts.h"

#include "addins/rtos/kntrace/kernel_trace_results.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QStringList>
#include <QWidget>

namespace qel::rtos {

void addTraceMenuItems(QMenu* popup, std::initializer_list<TraceMenuItem> items,
                       const std::function<void(std::uint32_t)>& run,
                       const std::function<TraceItemState(std::uint32_t)>& state) {
    for (const TraceMenuItem& item : items) {
        QAction* action = popup->addAction(QString::fromLatin1(item.text));
        action->setData(item.id);
        const QStringList prompt = QString::fromLatin1(item.prompt).split(QLatin1Char('\n'));
        action->setStatusTip(prompt.value(0));
        action->setToolTip(prompt.value(1));
        // The id is copied, since the item list may be gone by the time of a click.
        QObject::connect(action, &QAction::triggered, action, [run, id = item.id] { run(id); });
    }
    // The handler visits the whole popup, including actions added by other calls, so `state` must
    // answer for each id in it.
    QObject::connect(popup, &QMenu::aboutToShow, popup, [popup, state] {
        for (QAction* action : popup->actions()) {
            if (action->isSeparator() || action->menu()) continue;
            showItemState(action, state(action->data().toUInt()));
        }
    });
}

QMenu* makeTraceOptionMenu(const TraceMenuItem& font,
                           std::initializer_list<std::initializer_list<TraceMenuItem>> groups,
                           const std::function<void(std::uint32_t)>& run,
                           const std::function<TraceItemState(std::uint32_t)>& state) {
    // No parent is set, so the bar is the caller's to delete; the popup belongs to the bar.
    auto* bar = new QMenu;
    QMenu* option = bar->addMenu(QStringLiteral("&Option"));
    addTraceMenuItems(option, {font}, run, state);
    for (const auto& group : groups) {
        option->addSeparator();
        addTraceMenuItems(option, group, run, state);
    }
    return bar;
}

void showItemState(QAction* action, const TraceItemState& state) {
    action->setEnabled(state.enabled);
    // Checkable comes first, since an action counts as checked only while it is checkable.
    // setChecked does not emit triggered, so showing a state does not run the command.
    action->setCheckable(state.checkable);
    action->setChecked(state.checked);
}

// A prompt without a line break gives an empty text.
std::vector<std::pair<std::uint32_t, QString>> buttonTexts(std::initializer_list<TraceMenuItem> items) {
    std::vector<std::pair<std::uint32_t, QString>> texts;
    for (const TraceMenuItem& item : items)
        texts.emplace_back(item.id, QString::fromLatin1(item.prompt).section(QLatin1Char('\n'), 1));
    return texts;
}

QWidget* makeFieldBar(const char* name, std::initializer_list<BarField> fields, std::map<int, QLineEdit*>& edits) {
    auto* bar = new QWidget;
    bar->setObjectName(QString::fromLatin1(name));
    auto* layout = new QHBoxLayout(bar);
    layout->setContentsMargins(4, 2, 4, 2);
    for (const BarField& field : fields) {
        layout->addWidget(new QLabel(QString::fromLatin1(field.label)));
        auto* edit = new QLineEdit;
        edit->setReadOnly(true);
        edit->setObjectName(QString::number(field.id));
        layout->addWidget(edit, 1);
        // The map only points at the field, which the bar owns through its layout, so the entry is
        // valid while the bar lives.
        edits[field.id] = edit;
    }
    bar->hide();
    return bar;
}

QLineEdit* findField(const std::map<int, QLineEdit*>& edits, int id) {
    const auto found = edits.find(id);
    return found == edits.end() ? nullptr : found->second;
}

// The ids firstId to firstId + 2 must already be in the map, since operator[] would add a null
// field for a missing one.
void showMarkTimes(std::map<int, QLineEdit*>& edits, int firstId) {
    const KernelTraceResults& results = kernelTraceResults();
    const double start = results.MarkerTime(kStartMarker);
    const double end = results.MarkerTime(kEndMarker);
    edits[firstId]->setText(QString::fromStdString(results.TimeText(start)));
    edits[firstId + 1]->setText(QString::fromStdString(results.TimeText(end)));
    edits[firstId + 2]->setText(QString::fromStdString(results.TimeText(end - start)));
}

}  // namespace qel::rtos
