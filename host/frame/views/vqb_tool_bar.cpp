/*
 * Dresses the buttons of a tool bar: images come from the icon theme by command name, labels are
 * cut to one width, and one style covers the whole bar. The theme is settled once per process,
 * before the first lookup. The style is kept in style_, so that SetLabelLayout dresses the buttons
 * already there and actionEvent those added afterwards.
 */
#include "host/frame/views/vqb_tool_bar.h"

#include "host/frame/toolbar/command_icons.h"

#include <QAction>
#include <QActionEvent>
#include <QFontMetrics>
#include <QPointer>
#include <QStandardPaths>
#include <QToolButton>

#include <vector>

namespace {

// The theme the desktop names, else the one the set-up installs. Without a
// desktop (the offscreen platform) Qt knows neither a theme nor where themes
// live: the data folders' "icons" are added.
void useIconTheme() {
    // A static initialiser, so the search paths and the theme are settled by the first caller
    // only.
    static const bool chosen = [] {
        QStringList paths = QIcon::themeSearchPaths();
        for (const QString& folder : QStandardPaths::locateAll(QStandardPaths::GenericDataLocation,
                                                               QStringLiteral("icons"),
                                                               QStandardPaths::LocateDirectory)) {
            if (!paths.contains(folder)) paths.append(folder);
        }
        QIcon::setThemeSearchPaths(paths);
        // "hicolor" is the fallback theme of the icon theme standard, so that name counts as no
        // theme chosen.
        if (QIcon::themeName().isEmpty() || QIcon::themeName() == QLatin1String("hicolor"))
            QIcon::setThemeName(QStringLiteral("Adwaita"));
        return true;
    }();
    static_cast<void>(chosen);
}

}  // namespace

CVqbToolBar::CVqbToolBar(const QString& title, QWidget* parent) : QToolBar(title, parent) { useIconTheme(); }

QIcon CVqbToolBar::CommandIcon(std::uint32_t commandId) {
    // Static, so it can run before any bar has been constructed.
    useIconTheme();
    const std::string_view name = qel::host::commandIconName(commandId);
    if (name.empty()) return {};
    return QIcon::fromTheme(QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size())));
}

int CVqbToolBar::LabelWidth() const { return QFontMetrics(font()).horizontalAdvance(QStringLiteral("Retern ")); }

void CVqbToolBar::SetButtonText(QAction* action, std::uint32_t commandId, const QString& shortName) {
    if (!action) return;
    // An image the action already carries is kept; a repeated call changes only the label.
    if (action->icon().isNull()) action->setIcon(CommandIcon(commandId));
    // Only the icon text is cut; a text set on the action itself, as a menu shows it, stays whole.
    action->setIconText(QFontMetrics(font()).elidedText(shortName, Qt::ElideRight, LabelWidth()));
}

void CVqbToolBar::RemoveAllButtons() {
    std::vector<QPointer<QAction>> separators;
    // Collected before clear(), after which actions() is empty. The parent test leaves out
    // separators that belong to another object.
    for (QAction* action : actions()) {
        if (action->isSeparator() && action->parent() == this) separators.emplace_back(action);
    }
    clear();
    // Later, because a separator may be the action whose event is being
    // handled when the bar is rebuilt.
    for (const QPointer<QAction>& separator : separators) {
        if (separator) separator->deleteLater();
    }
}

int CVqbToolBar::GetFirstButtonIndex() const {
    const QList<QAction*> all = actions();
    for (qsizetype i = 0; i < all.size(); ++i)
        if (!all[i]->isSeparator()) return static_cast<int>(i);
    return -1;
}

void CVqbToolBar::SetLabelLayout(const qel::host::ToolBarStyle& style) {
    style_ = style;
    // Keeps the placement in effect, not the one asked for, so LabelLayout() can differ from the
    // style passed in.
    style_.labelsRight = style.labelsRightShown();
    setToolButtonStyle(!style_.labels       ? Qt::ToolButtonIconOnly
                       : style_.labelsRight ? Qt::ToolButtonTextBesideIcon
                                            : Qt::ToolButtonTextUnderIcon);
    for (QAction* action : actions()) {
        if (auto* button = qobject_cast<QToolButton*>(widgetForAction(action))) button->setAutoRaise(style_.flat);
    }
}

void CVqbToolBar::actionEvent(QActionEvent* event) {
    QToolBar::actionEvent(event);
    // A button added later takes the bar's flat style too.
    if (event->type() != QEvent::ActionAdded) return;
    // The base class must handle the event first: it makes the button that widgetForAction finds
    // here.
    if (auto* button = qobject_cast<QToolButton*>(widgetForAction(event->action())))
        button->setAutoRaise(style_.flat);
}
