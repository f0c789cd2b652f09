// What a person does at the desktop's main window, as the window system
// hands it over: a click on a tool bar button, a file dropped on it.
#pragma once

#include "host/frame/mainframe/main_frame.h"
#include "host/frame/views/vqb_tool_bar.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QToolButton>
#include <QUrl>

#include <cstdint>
#include <filesystem>

namespace qel::host::test {

// The tool bar's button of the command; null when it has none.
inline QToolButton* toolButton(CMainFrame& frame, std::uint32_t id) {
    QAction* action = frame.action(id);
    return action ? qobject_cast<QToolButton*>(frame.mainToolBar()->widgetForAction(action)) : nullptr;
}

// As the window system hands a drop of one file to the window.
inline void dropOn(QWidget& window, const std::filesystem::path& file) {
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(QString::fromStdString(file.string()))});
    const QPoint at(window.width() / 2, window.height() / 2);
    QDragEnterEvent enterEvent(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&window, &enterEvent);
    QDropEvent dropEvent(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&window, &dropEvent);
}

}  // namespace qel::host::test
