// The source view's right button on the break column: the target's
// hardware break events for the row's address, named by the hardware-event
// library the application loaded.
#include "host/srcwin/src_view.h"

#include "host/frame/app/vqb_core_app.h"
#include "host/srcwin/source_view_commands.h"
#include "platform/module/module.h"

#include <QMenu>

#include <algorithm>

namespace cmd = qel::srcwin::cmd;

namespace {

constexpr std::int32_t kServiceHardwareEvents = 1027;
// While the library's own break-event window is open, the events are set there.
constexpr const char* kBreakEventView = "CHWBreakEventView";
using EventText = const char* (*)(int event);
using EventEnabled = int (*)(int event);

}  // namespace

std::uint32_t CSrcView::m_dwHWEventAddress = 0;

QMenu* CSrcView::HardwareEventMenu(QPoint point) {
    std::uint32_t address = 0;
    if (rowAt(point) < 1 || !RowAddress(rowAt(point), &address)) return nullptr;
    m_dwHWEventAddress = address;
    if (vqbApp().QueryOpenWindow(kBreakEventView, 0, nullptr)) return nullptr;
    const auto& core = Core();
    if (core.IN1_Check_Hbreak && core.IN1_Check_Hbreak(address) != 0) {
        OnSetEventRButton(cmd::kFirstHardwareEvent);
        return nullptr;
    }
    const qel::ModuleHandle library = vqbApp().GetHWEventDllInstance();
    const auto text = reinterpret_cast<EventText>(qel::module::findEntryPoint(library, "GetHWBreakEventAsString"));
    const auto enabled = reinterpret_cast<EventEnabled>(qel::module::findEntryPoint(library, "IsEnablePoint"));
    if (!text || !enabled) return nullptr;
    const std::int32_t offered = core.IN1_Get_service_info ? core.IN1_Get_service_info(kServiceHardwareEvents) : 0;
    // Events beyond the commands' range cannot be chosen.
    const int events = std::min<int>(offered, int(cmd::kLastHardwareEvent - cmd::kFirstHardwareEvent) + 1);
    if (events < 1) return nullptr;
    if (events == 1) {
        OnSetEventRButton(cmd::kFirstHardwareEvent);
        return nullptr;
    }
    auto* menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    for (int event = 0; event < events; ++event) {
        const char* name = text(event);
        QAction* action = menu->addAction(QString::fromLocal8Bit(name ? name : ""));
        const std::uint32_t id = cmd::kFirstHardwareEvent + std::uint32_t(event);
        action->setData(id);
        action->setCheckable(true);
        action->setChecked(enabled(event) != 0);
        connect(action, &QAction::triggered, this, [this, id] { OnSetEventRButton(id); });
    }
    return menu;
}

void CSrcView::OnSetEventRButton(std::uint32_t id) {
    if (id < cmd::kFirstHardwareEvent || id > cmd::kLastHardwareEvent) return;
    const auto& core = Core();
    // The event for the address the right button was pressed on; a failure
    // is the core's current error.
    if (!core.IN1_Set_Hbreak || !core.IN1_Set_Hbreak(id - cmd::kFirstHardwareEvent, m_dwHWEventAddress))
        ShowError();
    viewport()->update();
}
