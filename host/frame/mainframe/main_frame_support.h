// What the main window's parts share: the run check and the conversion of
// the command tables' texts.
#pragma once

#include <QString>

#include <cstdint>
#include <string_view>

namespace qel::host {

// The target's run state as the cache gives it; stopped while no core is
// bound (a start-up that has not bound it yet).
std::int32_t checkRun(bool force);
// The run state the commands go by: running while target work holds the
// turn, whoever started it, else the cache's. While a client's brief call
// holds it, the look keeps the state the target was last seen in; the
// person's command is weighed as under work.
std::int32_t commandRunState();
// Whether work is under way for the commands that may not cut into it,
// as commandRunState weighs it.
bool workUnderWayForCommands();

inline QString fromView(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace qel::host
