#include "host/srcwin/src_wnd.h"

#include "host/srcwin/prg_view.h"
#include "host/srcwin/src_view.h"
#include "host/frame/app/core_functions.h"
#include "host/frame/profile/profile_functions.h"
#include "host/frame/templates/built_in_windows.h"

#include <QCloseEvent>

#include <filesystem>

namespace {

const qel::host::BuiltInWindowRegistration programWindow{
    {41250, 115, &CPrgWnd::staticMetaObject, &CPrgView::staticMetaObject}};
const qel::host::BuiltInWindowRegistration sourceWindow{
    {41251, 117, &CSrcWnd::staticMetaObject, &CSrcView::staticMetaObject}};

}  // namespace

CSrcWnd::CSrcWnd(QWidget* parent) : CVqbCoreWnd(parent) {
    setKind("SrcWindow", "Source Window");
    m_dwHelpTopic = 1020;
}

void CSrcWnd::setKind(const QString& name, const QString& title) {
    m_strWndName = name;
    m_strTitle = title;
    setWindowTitle(title);
}

void CSrcWnd::SetFilename(const std::string& path) {
    filename_ = path;
    QString title = m_strTitle;
    if (!path.empty()) {
        // [OTHER] HIDEPATH 1 (the default) shows the file's name only.
        const bool hidePath = AfxGetProfileInt("OTHER", "HIDEPATH", 1, nullptr) == 1;
        const std::string shown = hidePath ? std::filesystem::path(path).filename().string() : path;
        title += " [" + QString::fromLocal8Bit(shown.c_str()) + "]";
    }
    setWindowTitle(title);
}

CPrgWnd::CPrgWnd(QWidget* parent) : CSrcWnd(parent) {
    setKind("PrgWindow", "Program Window");
    m_dwHelpTopic = 1010;
    m_bCloseOnMissingFile = 0;
}

void CPrgWnd::SetFilename(const std::string& path) {
    const auto& core = qel::host::coreFunctions();
    if (core.LOAD_SetNowSrc) core.LOAD_SetNowSrc(path.substr(0, 1023).c_str());
    CSrcWnd::SetFilename(path);
}

// The program window stays while the target cannot let it go (capability
// 1018 is 0 for every monitor this system connects to).
void CPrgWnd::closeEvent(QCloseEvent* event) {
    const auto& core = qel::host::coreFunctions();
    if (!core.IN1_Get_service_info || core.IN1_Get_service_info(1018) != 1) {
        event->ignore();
        return;
    }
    CSrcWnd::closeEvent(event);
}
