// No exception leaves a LOAD_ export: a failure the body did not report
// becomes the current error (1550 out of memory, else 1552) and the export's
// failure value.
#pragma once

#include <exception>
#include <new>

#include "core/loaders/load_error.h"
#include "core/target/error_state.h"

namespace qel::core::loaders {

template <class R, class Body>
R guardedExport(R failure, Body&& body) noexcept {
    try {
        return body();
    } catch (const std::bad_alloc&) {
        errorState().raise(static_cast<std::uint32_t>(load_errors::kNoMemory));
    } catch (const std::exception& e) {
        errorState().raise(static_cast<std::uint32_t>(load_errors::kReadFailed), e.what());
    } catch (...) {
        errorState().raise(static_cast<std::uint32_t>(load_errors::kReadFailed), "");
    }
    return failure;
}

}  // namespace qel::core::loaders
