// The host's automation object as the core's event channel sees it. Once the
// host has enabled the automation connection (EVT_ConnectionStartCOM), every
// event makes one object through the installed factory, tells it the event
// code (while events are delivered at all) and drops it; the object passes
// the code on to the connected automation clients.
#pragma once

#include "platform/module/cpp_entry_point.h"
#include "platform/portable_types.h"

#include <cstdint>
#include <functional>
#include <memory>

namespace qel::core {

class AutomationSink {
public:
    virtual ~AutomationSink() = default;
    virtual void targetEvent(std::int32_t code) = 0;
    // The monitor firmware is being replaced: the object's busy gate answers
    // automation calls at once until the download has ended.
    virtual void downloadStarted() {}
    virtual void downloadEnded() {}
};

// Makes the object for one event; may return null when none can be made.
using AutomationSinkFactory = std::function<std::unique_ptr<AutomationSink>()>;

// Installed by the host when its automation server starts; an empty factory
// removes it. Exported under its C++ name: the host binds it by that name.
QEL_EXPORT void setAutomationSinkFactory(AutomationSinkFactory factory);

inline constexpr module::CppEntryPoint kSetAutomationSinkFactory{
    "qel::core::setAutomationSinkFactory(std::function<std::unique_ptr<qel::core::AutomationSink, "
    "std::default_delete<qel::core::AutomationSink> > ()>)",
    "_ZN3qel4core24setAutomationSinkFactoryESt8functionIFSt10unique_ptrINS0_14AutomationSinkESt14default_"
    "deleteIS3_EEvEE"};

}  // namespace qel::core
