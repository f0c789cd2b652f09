#include "core/target/event_channel.h"

#include "core/target/error_state.h"
#include "platform/window/message_ids.h"
#include "platform/window/target_turn.h"

#include <optional>

namespace qel::core {
namespace {

std::string boundedCopy(const char* text, std::size_t size) {
    if (!text) return {};
    const std::string_view view(text);
    return std::string(view.substr(0, size - 1));
}

}  // namespace

bool EventChannel::setRequestMode(std::int32_t mode) {
    if (mode != 0 && mode != 1) return false;
    requestMode_ = mode;
    return true;
}

void EventChannel::automationDownload(bool started) {
    if (!automationConnected_ || !makeSink_) return;
    if (auto sink = makeSink_()) started ? sink->downloadStarted() : sink->downloadEnded();
}

void EventChannel::happen(std::int32_t code) {
    if (automationConnected_ && makeSink_) {
        if (auto sink = makeSink_(); sink && delivering()) sink->targetEvent(code);
    }

    // Handlers may raise errors of their own; an error that was waiting to be
    // shown before the event must survive them.
    std::optional<SavedErrorState> pending;
    if (errorState().error() != 0) pending.emplace(errorState());

    if (delivering() && window_ && send_) {
        // The handlers told are part of the work: a view refreshed after a
        // step or a load reads the target; a box inside them does not.
        const win::TurnHandedOver handedOver;
        send_(window_, win::kTargetEventMessage, win::kTargetEventWParam, std::intptr_t(code));
    }

    if (pending) pending->restore(errorState());
}

void EventChannel::setRequest(RequestKind kind, std::uint16_t line, const char* text,
                              std::uint32_t value) {
    auto& record = requests_[static_cast<int>(kind)];
    record.line = line;
    record.text = boundedCopy(text, EventRequest::kTextSize);
    record.value = value;
}

const EventRequest& EventChannel::request(RequestKind kind) const {
    return requests_[static_cast<int>(kind)];
}

void EventChannel::setLoadRequest(const char* path, std::int32_t mode) {
    std::string_view view = path ? std::string_view(path) : std::string_view();
    const auto first = view.find_first_not_of(" \t");
    view = first == std::string_view::npos ? std::string_view() : view.substr(first);
    load_.path = std::string(view.substr(0, LoadRequest::kPathSize - 1));
    load_.mode = mode;
}

}  // namespace qel::core
