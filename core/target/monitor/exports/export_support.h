// Conversions at the export boundary: caller pointers may be null.
#pragma once

#include <span>

namespace qel::core::monitor {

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
