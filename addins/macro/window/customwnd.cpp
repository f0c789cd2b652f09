#include "addins/macro/window/customwnd.h"

#include "addins/macro/library/macro_library.h"
#include "addins/macro/window/customview.h"
#include "host/frame/app/vqb_core_app.h"

#include <QApplication>
#include <QCloseEvent>

customwnd::customwnd(QWidget* parent) : CVqbCoreWnd(parent) {
    m_strWndName = QStringLiteral("CustomWindow");
    m_strTitle = QStringLiteral("Custom Window");
    setWindowTitle(m_strTitle);
    // A closed custom window goes, with its program.
    setAttribute(Qt::WA_DeleteOnClose);
}

customwnd::~customwnd() { destroyWindow(); }

customview* customwnd::customView() const { return qobject_cast<customview*>(View()); }

int customwnd::ResumeWnd() { return vqbApp().IsResume() == 1 ? CVqbCoreWnd::ResumeWnd() : 1; }

// The host's number: the count of macro commands run is no part of it, or
// a window could get a number of 0 or less.
int customwnd::GetWindowNumber() { return CVqbCoreWnd::GetWindowNumber(); }

bool customwnd::InUse() const {
    const customview* view = customView();
    return view && view->HandlerRunning();
}

void customwnd::destroyWindow() {
    // The placement first: it settles the number the program's entry uses.
    CVqbCoreWnd::OnDestroy();
    if (customview* view = customView()) view->OnDestroy();
    qel::macro::macroLibrary().engines().SetRunCount(0);
}

void customwnd::closeEvent(QCloseEvent* event) {
    customview* view = customView();
    // The desktop's own close never comes here under a handler: it waits
    // for the handler to return.
    if (InUse()) {
        // The window stays while its handler runs. A second request before
        // the handler ends stops its program, so a handler that never
        // returns cannot hold the desktop; once it has ended, the next
        // handler's first request is refused again.
        QApplication::beep();
        const std::uint64_t run = view->Model()->handlerRunsEnded();
        if (refusedInRun_ == run) view->Model()->stopProgram();
        refusedInRun_ = run;
        event->ignore();
        return;
    }
    refusedInRun_.reset();
    destroyWindow();
    CVqbCoreWnd::closeEvent(event);
}

#include "moc_customwnd.cpp"
