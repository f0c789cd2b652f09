// A window library as the add-in ones are written: linked against the frame
// library, it makes its window templates when the host initialises it and
// opens its windows through the host's template operations.
//   41930 "Stub Window": one window, brought to the front when open.
//   41931 "Stub List Window": at most two; the third shows error 200.
//   41932 "Broken Stub Window": its view cannot be made, so the host shows
//         error 201.
#include "host/frame/app/vqb_core_app.h"
#include "host/frame/errors/err_functions.h"
#include "host/frame/views/core_view.h"
#include "host/frame/views/vqb_core_wnd.h"

#include <QPainter>

namespace {

constexpr int kSingle = 41930;
constexpr int kList = 41931;
constexpr int kBroken = 41932;
constexpr int kListLimit = 2;

}  // namespace

class CStubWnd : public CVqbCoreWnd {
    Q_OBJECT
public:
    Q_INVOKABLE explicit CStubWnd(QWidget* parent = nullptr) : CVqbCoreWnd(parent) {
        m_strWndName = QStringLiteral("StubWindow");
        m_strTitle = QStringLiteral("Stub Window");
    }
};

class CStubView : public CCoreView {
    Q_OBJECT
public:
    Q_INVOKABLE explicit CStubView(QWidget* parent = nullptr) : CCoreView(parent) {}
    void OnDraw(QPainter* painter) override {
        QWidget* up = parentWidget();
        while (up && !qobject_cast<CVqbCoreWnd*>(up)) up = up->parentWidget();
        const auto* frame = qobject_cast<CVqbCoreWnd*>(up);
        const QString id = frame ? QString::number(frame->GetWinID()) : QString();
        painter->drawText(QRect(QPoint(0, 0), viewport()->size()), Qt::AlignCenter,
                          QStringLiteral("%1\nwindow id %2").arg(QLatin1String(metaObject()->className()), id));
    }
};

class CStubListView : public CStubView {
    Q_OBJECT
public:
    Q_INVOKABLE explicit CStubListView(QWidget* parent = nullptr) : CStubView(parent) {}
};

// No invokable constructor: the host cannot make it.
class CStubBrokenView : public CCoreView {
    Q_OBJECT
public:
    explicit CStubBrokenView(QWidget* parent = nullptr) : CCoreView(parent) {}
};

namespace {

CVqbDocTemplate* single = nullptr;
CVqbDocTemplate* list = nullptr;
CVqbDocTemplate* broken = nullptr;

// The window id goes into the template just before the window is made: the
// new frame takes it over.
int create(CVqbDocTemplate* docTemplate, int windowId) {
    if (!docTemplate) return 0;
    docTemplate->SetWinID(windowId);
    return vqbApp().CreateMDIChildFrame(docTemplate);
}

}  // namespace

extern "C" {

// Called once per window entry of the definition file; the templates are
// made at the first call.
__attribute__((visibility("default"))) int InitializeMDIChildFrame() {
    CVqbCoreApp& app = vqbApp();
    if (!single) {
        single = app.CreateDocTemplate(700, &CVqbDoc::staticMetaObject, &CStubWnd::staticMetaObject,
                                       &CStubView::staticMetaObject);
        list = app.CreateDocTemplate(701, &CVqbDoc::staticMetaObject, &CStubWnd::staticMetaObject,
                                     &CStubListView::staticMetaObject);
        broken = app.CreateDocTemplate(702, &CVqbDoc::staticMetaObject, &CStubWnd::staticMetaObject,
                                       &CStubBrokenView::staticMetaObject);
    }
    return single && list && broken ? 1 : 0;
}

__attribute__((visibility("default"))) int CreateMDIChildFrame(int windowId) {
    CVqbCoreApp& app = vqbApp();
    switch (windowId) {
        case kSingle:
            if (app.ActiveMDIChildFrame(&CStubView::staticMetaObject)) return 1;
            return create(single, windowId);
        case kList:
            if (app.CountOpenMDIChildFrame(&CStubListView::staticMetaObject) >= kListLimit) {
                ERR_DispErrMsg(200, "Stub List");
                return 1;
            }
            return create(list, windowId);
        case kBroken:
            return create(broken, windowId);
        default:
            return 0;
    }
}

__attribute__((visibility("default"))) int IsEnableToOpenMDIChildFrame() { return 1; }
__attribute__((visibility("default"))) unsigned GetOptionMenuID() { return 0; }
}

#include "stub_mdi_window_library.moc"
