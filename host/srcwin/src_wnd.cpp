#include "host/srcwin/src_wnd.h"

#include "host/srcwin/prg_view.h"
#include "host/srcwin/src_view.h"
#include "host/frame/templates/built_in_windows.h"

namespace {

const qel::host::BuiltInWindowRegistration programWindow{
    {41250, 41250, &CPrgWnd::staticMetaObject, &CPrgView::staticMetaObject}};
const qel::host::BuiltInWindowRegistration sourceWindow{
    {41251, 41251, &CSrcWnd::staticMetaObject, &CSrcView::staticMetaObject}};

}  // namespace

CSrcWnd::CSrcWnd(QWidget* parent) : CVqbCoreWnd(parent) { setKind("SrcWindow", "Source"); }

void CSrcWnd::setKind(const QString& name, const QString& title) {
    m_strWndName = name;
    m_strTitle = title;
    setWindowTitle(title);
}

void CSrcWnd::SetFilename(const std::string& path) {
    filename_ = path;
    setWindowTitle(path.empty() ? m_strTitle
                                : m_strTitle + " - " + QString::fromLocal8Bit(path.c_str()));
}

CPrgWnd::CPrgWnd(QWidget* parent) : CSrcWnd(parent) { setKind("PrgWindow", "Program"); }
