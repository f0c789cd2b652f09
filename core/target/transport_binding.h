// The transport library as the core reaches it: its module handle and its
// eleven COM_ entry points, bound by name. The core refuses a handle that
// lacks any of them.
#pragma once

#include "platform/portable_types.h"

#include <cstdint>

namespace qel::core {

struct TransportEntryPoints {
    std::int32_t (*open)(std::int32_t kind, char* text, std::int32_t number) = nullptr;
    std::int32_t (*close)() = nullptr;
    std::int32_t (*setTimeOut)(std::int32_t seconds) = nullptr;
    std::int32_t (*sendBlock)(const char* data, std::int32_t length) = nullptr;
    std::int32_t (*receiveBlock)(char* buffer, std::int32_t length) = nullptr;
    std::int32_t (*receivePolling)(std::int32_t* pending) = nullptr;
    std::int32_t (*returnDataSize)(std::int32_t* count) = nullptr;
    std::int32_t (*getLastError)() = nullptr;
    std::int32_t (*isOpen)(std::int32_t* kind) = nullptr;
    std::int32_t (*lock)() = nullptr;
    std::int32_t (*unlock)() = nullptr;
};

class TransportBinding {
public:
    // Keeps the handle and binds the entry points in their fixed order; false
    // when one is missing (it is reported, and no later name is bound).
    bool bind(ModuleHandle transport);

    ModuleHandle module() const { return module_; }
    const TransportEntryPoints& entryPoints() const { return entryPoints_; }
    // True once every entry point is bound.
    bool complete() const;

    // Sets the link's time-out through COM_SetTimeOut and remembers it: the
    // monitor bounds a whole reply by the time-out the core last asked for.
    bool setTimeOut(std::int32_t seconds);
    // Seconds; the core's default link time-out until the first call.
    std::int32_t timeOut() const { return timeOutSeconds_; }
    // What the transport holds once `seconds` is asked for: COM_SetTimeOut
    // ignores a value below the smallest it takes, and the time-out set
    // before stays in force.
    std::int32_t heldAfterAsking(std::int32_t seconds) const {
        return seconds >= kSmallestTimeOutSeconds ? seconds : heldSeconds_;
    }

    static constexpr std::int32_t kDefaultTimeOutSeconds = 30;
    static constexpr std::int32_t kSmallestTimeOutSeconds = 4;

private:
    ModuleHandle module_ = nullptr;
    TransportEntryPoints entryPoints_;
    std::int32_t timeOutSeconds_ = kDefaultTimeOutSeconds;
    // The transport's own until a time-out it takes is asked for.
    std::int32_t heldSeconds_ = kSmallestTimeOutSeconds;
};

}  // namespace qel::core
