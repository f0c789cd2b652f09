#include "host/frame/automation/core_event_sink.h"

#include "core/api/automation_sink.h"
#include "core/api/evt.h"
#include "platform/module/proc_binder.h"

#include <memory>

namespace qel::host::automation {
namespace {

// Made by the core for each event and dropped after it, as the object it
// stands for is one for the whole run: it only passes the call on.
class CoreEventSink final : public core::AutomationSink {
public:
    explicit CoreEventSink(AutomationObject& object) : object_(object) {}
    void targetEvent(std::int32_t code) override { object_.fireEvent(code); }
    void downloadStarted() override { object_.setDownloading(true); }
    void downloadEnded() override { object_.setDownloading(false); }

private:
    AutomationObject& object_;
};

using SetFactory = void (*)(core::AutomationSinkFactory);

}  // namespace

bool connectCoreEvents(ModuleHandle core, AutomationObject& object) {
    SetFactory setFactory = nullptr;
    decltype(&::EVT_ConnectionStartCOM) start = nullptr;
    try {
        module::ProcBinder(setFactory, core, core::kSetAutomationSinkFactory);
        module::ProcBinder(start, core, "EVT_ConnectionStartCOM");
    } catch (const module::MissingEntryPoint&) {
        return false;
    }
    setFactory([&object]() -> std::unique_ptr<core::AutomationSink> {
        return std::make_unique<CoreEventSink>(object);
    });
    start();
    return true;
}

void disconnectCoreEvents(ModuleHandle core) {
    if (auto* setFactory = reinterpret_cast<SetFactory>(module::findEntryPoint(core, core::kSetAutomationSinkFactory.symbol))) {
        setFactory({});
    }
}

}  // namespace qel::host::automation
