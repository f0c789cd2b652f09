// The host's automation object as the event channel sees it: one instance is
// made per event and told the event code, which it passes on to the connected
// automation clients. The host installs the factory once its automation
// server runs.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

namespace qel::core {

class AutomationSink {
public:
    virtual ~AutomationSink() = default;
    virtual void targetEvent(std::int32_t code) = 0;
};

// Makes the instance for one event; may return null when none can be made.
using AutomationSinkFactory = std::function<std::unique_ptr<AutomationSink>()>;

}  // namespace qel::core
