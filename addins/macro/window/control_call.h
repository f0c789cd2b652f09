// What the three control families share: finding the control a handle
// names, creating one from the arguments, and the result kinds.
#pragma once

#include "addins/macro/window/window_services.h"

#include <vector>

namespace qel::macro::window {

inline std::uint32_t createControlFromArguments(WindowCall& call, ControlKind kind) {
    const CanvasRect rect{call.sarg(0), call.sarg(1), call.sarg(2), call.sarg(3)};
    return call.view().createControl(kind, rect, call.arg(4), call.arg(5), {});
}

inline EditModel* editOf(WindowCall& call) {
    Control* control = call.view().control(call.arg(0), ControlKind::Edit);
    return control ? control->edit.get() : nullptr;
}

inline ListBoxModel* listOf(WindowCall& call) {
    Control* control = call.view().control(call.arg(0), ControlKind::ListBox);
    return control ? control->list.get() : nullptr;
}

inline ComboBoxModel* comboOf(WindowCall& call) {
    Control* control = call.view().control(call.arg(0), ControlKind::ComboBox);
    return control ? control->combo.get() : nullptr;
}

// The widget shows what the member changed.
inline void changed(WindowCall& call) { call.view().controlChanged(call.arg(0)); }

inline std::uint32_t answer(std::int32_t value) { return std::uint32_t(value); }
inline std::uint32_t notMinusOne(std::int32_t value) { return value == -1 ? 0 : 1; }
inline std::uint32_t notZero(std::int32_t value) { return value != 0 ? 1 : 0; }

// The count words at the address (at most the limit of tab stops).
inline std::vector<std::int32_t> tabStopsFrom(WindowCall& call, std::uint32_t count, std::uint32_t address) {
    const std::uint32_t n = std::min<std::uint32_t>(count, std::uint32_t(kMaxTabStops));
    std::vector<std::int32_t> stops;
    for (const std::uint32_t word : call.call().words(address, n)) stops.push_back(std::int32_t(word));
    stops.resize(n);
    return stops;
}

inline void putRect(WindowCall& call, const CanvasRect& rect) {
    call.putWord(call.arg(1), std::uint32_t(rect.left));
    call.putWord(call.arg(2), std::uint32_t(rect.top));
    call.putWord(call.arg(3), std::uint32_t(rect.right));
    call.putWord(call.arg(4), std::uint32_t(rect.bottom));
}

}  // namespace qel::macro::window
