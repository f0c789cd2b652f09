// The questions the C watch family asks the person: its dialogs and the
// RAM-monitor dialogs. The desktop answers with Qt dialogs; tests answer
// from a script. Each gives none for Cancel.
#pragma once

#include "host/datawin/asmwatch/asm_watch_prompts.h"
#include "host/datawin/cwatch/cwatch_model.h"

#include <cstdint>
#include <optional>
#include <string>

namespace qel::host {

class CwatchPrompts {
public:
    virtual ~CwatchPrompts() = default;
    // "Add" and "Add*", preset with the selected row's expression.
    virtual std::optional<std::string> addExpression(const std::string& preset) = 0;
    virtual std::optional<std::string> addPointerExpression(const std::string& preset) = 0;
    // "Set": the new value's text.
    virtual std::optional<std::string> setValue() = 0;
    // "Set Array Size".
    virtual std::optional<ArrayRange> arrayRange(const std::string& message, const std::string& start,
                                                 const std::string& end) = 0;
    // "Do you really delete all?"
    virtual bool confirmDeleteAll() = 0;
    // The RAM monitor's start as typed, preset with the current one.
    virtual std::optional<std::string> ramMonitorArea(const std::string& start) = 0;
    virtual std::optional<AccessColours> accessColours(const AccessColours& colours) = 0;
    virtual std::optional<std::int32_t> samplingPeriod(std::int32_t milliseconds) = 0;
};

}  // namespace qel::host
