#include "host/frame/mainframe/child_windows.h"

#include "host/frame/app/vqb_core_app.h"
#include "host/frame/views/vqb_core_wnd.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>

#include <algorithm>
#include <vector>

namespace qel::host {

namespace {

QMdiSubWindow* frameOf(CVqbDocView* view) {
    QWidget* up = dynamic_cast<QWidget*>(view);
    while (up && !qobject_cast<QMdiSubWindow*>(up)) up = up->parentWidget();
    return qobject_cast<QMdiSubWindow*>(up);
}

}  // namespace

void destroyChildWindows(QMdiArea* area) {
    if (!area) return;
    std::vector<QPointer<QMdiSubWindow>> order;
    const auto add = [area, &order](QMdiSubWindow* frame) {
        if (frame && frame->mdiArea() == area && std::find(order.begin(), order.end(), frame) == order.end())
            order.emplace_back(frame);
    };
    // Top-most first, as the window system ends a parent's children: each
    // frame appends itself to the resume list as it goes, and the next start
    // opens that list from its end, so the window on top now is opened last,
    // on top and active again.
    const QList<QMdiSubWindow*> stacked = area->subWindowList(QMdiArea::StackingOrder);
    for (auto frame = stacked.rbegin(); frame != stacked.rend(); ++frame) add(*frame);
    // Then a frame of the document's views that the area does not list.
    if (const CVqbDoc* document = vqbApp().GetDocument()) {
        for (CVqbDocView* view : document->Views()) add(frameOf(view));
    }
    // Frames closed under running work and waiting for it to return: the
    // area no longer lists them, but they are still its children, made by
    // the libraries about to be unloaded.
    std::vector<QPointer<QMdiSubWindow>> closed;
    for (QMdiSubWindow* frame : area->viewport()->findChildren<QMdiSubWindow*>(Qt::FindDirectChildrenOnly))
        if (std::find(order.begin(), order.end(), frame) == order.end()) closed.emplace_back(frame);
    for (const QPointer<QMdiSubWindow>& frame : order) {
        if (!frame) continue;
        // The frame's own save comes first: it fixes the window's number
        // among its kind, under which its views then save theirs.
        if (auto* core = qobject_cast<CVqbCoreWnd*>(frame.data())) core->OnDestroy();
        frame->close();
        delete frame.data();
    }
    for (const QPointer<QMdiSubWindow>& frame : closed) delete frame.data();
}

}  // namespace qel::host
