// The exports' out-parameters: a caller passes null for a result it does not
// want.
#pragma once

namespace qel::core {

template <class T>
void putOut(T* out, T value) {
    if (out) *out = value;
}

}  // namespace qel::core
