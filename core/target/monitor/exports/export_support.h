// Conversions at the export boundary: caller pointers may be null.
#pragma once

#include "core/target/monitor/link/command_result.h"
#include "core/target/monitor/link/link_state.h"

#include <cstdint>
#include <optional>
#include <span>

namespace qel::core::monitor {

// What the exported command functions have always returned beyond the
// monitor's own state characters.
inline constexpr char kNoReply = '{';
inline constexpr char kBinaryRefused = '|';

constexpr char exported(CommandResult result) {
    switch (result.kind()) {
    case CommandResult::Kind::Answered: return *result.state();
    case CommandResult::Kind::BinaryRefused: return kBinaryRefused;
    case CommandResult::Kind::NoState: return '\0';
    case CommandResult::Kind::NoExchange: return '\1';
    case CommandResult::Kind::NoReply: break;
    }
    return kNoReply;
}

// The link state as the frame primitives have always returned it.
constexpr std::int32_t exported(LinkState state) {
    switch (state) {
    case LinkState::Ready: return 1;
    case LinkState::Interrupted: return -1;
    case LinkState::Failed: break;
    }
    return 0;
}

// A frame's send: the link state after it, or the no-reply character when
// nothing was sent.
constexpr std::int32_t exported(std::optional<LinkState> sent) {
    return sent ? exported(*sent) : kNoReply;
}

template <class T>
T load(const T* p, T fallback = T{}) {
    return p ? *p : fallback;
}

template <class T>
void store(T* p, const T& value) {
    if (p) *p = value;
}

// A caller buffer of `count` elements; empty when the pointer is null or the
// count is not positive.
template <class T, class N>
std::span<T> buffer(T* p, N count) {
    if (!p || count <= 0) return {};
    return {p, static_cast<std::size_t>(count)};
}

}  // namespace qel::core::monitor
