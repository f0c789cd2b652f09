// The tool bar of the main window and of every data window: each button
// shows its command's image from the desktop's icon theme and, when the
// frame asks, a text label under or beside it, the command's short name cut
// with "..." to one width so that every button has the same size. A command
// without an image shows its label whatever the style.
#pragma once

#include "host/frame/views/tool_bar_style.h"
#include "platform/portable_types.h"

#include <QIcon>
#include <QToolBar>

#include <cstdint>

class QEL_EXPORT CVqbToolBar : public QToolBar {
    Q_OBJECT
public:
    explicit CVqbToolBar(const QString& title = QString(), QWidget* parent = nullptr);

    // Gives the command's action its image and its label, the short name
    // cut to the label width.
    void SetButtonText(QAction* action, std::uint32_t commandId, const QString& shortName);
    // Labels shown or not, under the images or on their right, flat or
    // framed buttons.
    void SetLabelLayout(const qel::host::ToolBarStyle& style);
    const qel::host::ToolBarStyle& LabelLayout() const { return style_; }
    // The index of the first action that is not a separator; -1 when none.
    int GetFirstButtonIndex() const;
    // The width every label is cut to: the extent of "Retern " in the bar's
    // font.
    int LabelWidth() const;
    // Takes every button off the bar before it is laid out anew: the
    // separators are the bar's own and go; the commands' actions belong to
    // the menus or the frame and stay.
    void RemoveAllButtons();

    // The command's image from the icon theme; null when it has none.
    static QIcon CommandIcon(std::uint32_t commandId);

protected:
    void actionEvent(QActionEvent* event) override;

private:
    qel::host::ToolBarStyle style_;
};
