#include "host/datawin/rram/rram_wnd.h"

#include "host/datawin/rram/rram_view.h"
#include "host/frame/app/core_functions.h"
#include "host/frame/templates/built_in_windows.h"

namespace {
// The RAM monitor window's command makes its windows of these classes.
const qel::host::BuiltInWindowRegistration registration{
    {41255, 240, &CRramWnd::staticMetaObject, &CRramView::staticMetaObject}};
// The core's kind query: 6 keeps its own section.
constexpr std::int32_t kTargetKindQuery = 1032;
}  // namespace

CRramWnd::CRramWnd(QWidget* parent) : CVqbCoreWnd(parent) {
    const auto& core = qel::host::coreFunctions();
    const bool tqx = core.IN1_Get_service_info && core.IN1_Get_service_info(kTargetKindQuery) == 6;
    m_strWndName = tqx ? QStringLiteral("RramWindow TQX") : QStringLiteral("RramWindow");
    m_strTitle = QStringLiteral("RAM Monitor Window");
    m_dwHelpTopic = 1060;
}
