// The application's window templates and the operations on open windows
// that the window commands and the window libraries share.
#include "host/frame/app/frame_count.h"
#include "host/frame/app/vqb_core_app.h"

#include "host/frame/templates/built_in_windows.h"
#include "host/frame/templates/window_kinds.h"
#include "host/frame/views/vqb_core_wnd.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMetaObject>
#include <QPointer>

#include <strings.h>

#include <algorithm>

#include <string_view>
#include <typeinfo>

namespace qel::host::document_class {

// Only its meta-object is used: there is one document, never made by a
// template.
class CVqbDoc {
    Q_GADGET
};

}  // namespace qel::host::document_class

const QMetaObject& CVqbDoc::staticMetaObject = qel::host::document_class::CVqbDoc::staticMetaObject;

namespace {

bool sameIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && ::strncasecmp(a.data(), b.data(), a.size()) == 0;
}

// A class's name without its namespaces: the names the window kinds and
// the window libraries compare are the classes' own.
std::string_view unqualified(std::string_view name) {
    const auto colon = name.rfind("::");
    return colon == std::string_view::npos ? name : name.substr(colon + 2);
}

std::string_view className(const QObject& object) { return unqualified(object.metaObject()->className()); }

QWidget* asWidget(CVqbDocView* view) { return dynamic_cast<QWidget*>(view); }

QMdiSubWindow* frameOf(QWidget* view) {
    QWidget* frame = view ? view->parentWidget() : nullptr;
    while (frame && !qobject_cast<QMdiSubWindow*>(frame)) frame = frame->parentWidget();
    return qobject_cast<QMdiSubWindow*>(frame);
}

// Made with the class's invokable constructor; null when it has none or it
// is not of the base the caller needs.
template <typename Base>
Base* makeInstance(const QMetaObject* meta) {
    if (!meta) return nullptr;
    QObject* made = meta->newInstance();
    if (!made) return nullptr;
    if (auto* typed = qobject_cast<Base*>(made)) return typed;
    delete made;
    return nullptr;
}

// A new window's size before anything saved applies: what its contents
// ask for, at least half the free area's width and nearly half its height,
// and never more than the area.
QSize defaultChildSize(const QMdiSubWindow& frame, const QMdiArea& area) {
    const QSize free = area.viewport()->size();
    const QSize wanted = frame.sizeHint().expandedTo(QSize(free.width() / 2, free.height() * 9 / 20));
    return free.isEmpty() ? frame.sizeHint() : wanted.boundedTo(free);
}

// A window without a saved place lies wholly inside the free area when it
// fits there, else from the area's top left corner.
void keepInside(QMdiSubWindow& frame, const QMdiArea& area) {
    const QSize free = area.viewport()->size();
    if (free.isEmpty() || frame.isMaximized() || frame.isMinimized()) return;
    const QSize size = frame.size().boundedTo(free);
    const QPoint at(std::clamp(frame.x(), 0, free.width() - size.width()),
                    std::clamp(frame.y(), 0, free.height() - size.height()));
    frame.setGeometry(QRect(at, size));
}

}  // namespace

CVqbDocTemplate* CVqbCoreApp::CreateDocTemplate(unsigned resourceId, const QMetaObject* documentClass,
                                                const QMetaObject* frameClass, const QMetaObject* viewClass) {
    if (!frameClass || !viewClass) return nullptr;
    templates_.push_back(std::make_unique<CVqbDocTemplate>(resourceId, documentClass, frameClass, viewClass));
    return templates_.back().get();
}

CVqbDocTemplate* CVqbCoreApp::GetDocTemplate(long windowId) const {
    for (const auto& made : templates_) {
        if (made->GetWinID() == windowId) return made.get();
    }
    return nullptr;
}

void CVqbCoreApp::CreateWindowTemplates() {
    for (const qel::host::WindowKind& kind : qel::host::kWindowKinds) {
        const long id = static_cast<long>(kind.id);
        if (GetDocTemplate(id)) continue;
        for (const qel::host::BuiltInWindow& window : qel::host::builtInWindows()) {
            if (window.windowId != kind.id) continue;
            if (CVqbDocTemplate* made = CreateDocTemplate(window.resourceId, &CVqbDoc::staticMetaObject,
                                                          window.frameClass, window.viewClass))
                made->SetWinID(id);
        }
    }
}

int CVqbCoreApp::CreateMDIChildFrame(CVqbDocTemplate* docTemplate) {
    if (!docTemplate || !mdiClient_ || !document_) return 0;
    // Everything made here belongs to the frame, which goes on any failure.
    QPointer<QMdiSubWindow> frame = makeInstance<QMdiSubWindow>(docTemplate->GetFrameClass());
    if (!frame) return 0;
    // A closed window is gone, its view out of the document: opened again it
    // is made afresh, and it no longer counts against its kind's limits.
    frame->setAttribute(Qt::WA_DeleteOnClose);
    mdiClient_->addSubWindow(frame);
    QWidget* view = makeInstance<QWidget>(docTemplate->GetViewClass());
    auto* docView = dynamic_cast<CVqbDocView*>(view);
    if (!docView) {
        delete view;
        delete frame;
        return 0;
    }
    // Its constructors have all returned: the view hears the document from
    // now on, also while its frame restores it.
    document_->ViewBuilt(docView);
    auto* coreFrame = qobject_cast<CVqbCoreWnd*>(frame);
    if (coreFrame) {
        coreFrame->SetView(view);
        // The default size until OnCreate applies a saved one.
        frame->resize(defaultChildSize(*frame, *mdiClient_));
        if (coreFrame->OnCreate() == -1) {
            delete frame;
            return 0;
        }
    } else {
        frame->setWidget(view);
        frame->resize(defaultChildSize(*frame, *mdiClient_));
    }
    docView->OnInitialUpdate();
    // The initial update may have closed the window it was given.
    if (!frame) return 0;
    if (!coreFrame || !coreFrame->HasSavedSize()) keepInside(*frame, *mdiClient_);
    if (coreFrame) coreFrame->SetWinID(static_cast<std::int32_t>(docTemplate->GetWinID()));
    frame->show();
    mdiClient_->setActiveSubWindow(frame);
    return 1;
}

int CVqbCoreApp::ActiveMDIChildFrame(const QMetaObject* viewClass) {
    return viewClass ? ActiveMDIChildFrameByName(unqualified(viewClass->className())) : 0;
}

int CVqbCoreApp::CountOpenMDIChildFrame(const QMetaObject* viewClass) const {
    return viewClass ? CountOpenMDIChildFrameByName(unqualified(viewClass->className())) : 0;
}

int CVqbCoreApp::ActiveMDIChildFrameByName(std::string_view viewClass) {
    return QueryOpenWindow(std::string(viewClass).c_str(), 1, nullptr);
}

int CVqbCoreApp::CountOpenMDIChildFrameByName(std::string_view viewClass) const {
    if (!document_) return 0;
    int count = 0;
    for (CVqbDocView* docView : document_->Views()) {
        const QWidget* view = asWidget(docView);
        if (view && sameIgnoringCase(className(*view), viewClass)) ++count;
    }
    return count;
}

int CVqbCoreApp::QueryOpenWindow(const char* viewClass, int activate, QWidget** found) {
    if (!viewClass || !document_) return 0;
    for (CVqbDocView* docView : document_->Views()) {
        QWidget* view = asWidget(docView);
        if (!view || !sameIgnoringCase(className(*view), viewClass)) continue;
        if (activate != 0) {
            if (QMdiSubWindow* frame = frameOf(view)) {
                frame->show();
                if (QMdiArea* area = frame->mdiArea()) area->setActiveSubWindow(frame);
            }
        }
        if (found) *found = view;
        return 1;
    }
    return 0;
}

QMdiSubWindow* CVqbCoreApp::GetFrameWnd(const char* frameClass) const {
    if (!frameClass || !document_) return nullptr;
    for (CVqbDocView* docView : document_->Views()) {
        QMdiSubWindow* frame = frameOf(asWidget(docView));
        if (frame && className(*frame) == frameClass) return frame;
    }
    return nullptr;
}

int CountFramesOfKind(const QWidget& frame) {
    const CVqbDoc* document = vqbApp().GetDocument();
    if (!document) return 0;
    int count = 0;
    for (CVqbDocView* docView : document->Views()) {
        const QWidget* parent = frameOf(asWidget(docView));
        if (parent && typeid(*parent) == typeid(frame)) ++count;
    }
    return count;
}

#include "doc_templates.moc"
