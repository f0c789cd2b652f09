/*
 * Runs client calls and passes notifications to advised clients. In invoke, the slot selects a
 * table row and a handler, the inputs are checked and spread over the parameter list, and then the
 * gate and the loaded libraries decide whether the handler runs. Notifications go the other way,
 * through notify, to the occupied places of the sink list, which advise fills and unadvise and
 * dropConnection empty.
 */
#include "host/frame/automation/automation_object.h"

#include "host/frame/automation/automation_method_table.h"
#include "host/frame/automation/method_handlers.h"
#include "host/frame/automation/automation_modules.h"
#include "platform/module/missing_entry_point.h"

namespace qel::host::automation {
namespace {

bool holds(const Value& value, ParamKind kind) {
    switch (kind) {
    case ParamKind::Int:
    case ParamKind::IntInOut: return std::holds_alternative<std::int32_t>(value);
    case ParamKind::Text: return std::holds_alternative<std::string>(value);
    case ParamKind::Ints: return std::holds_alternative<std::vector<std::int32_t>>(value);
    case ParamKind::Bytes: return std::holds_alternative<Bytes>(value);
    // Pure output kinds match no value, since a client does not supply them.
    default: return false;
    }
}

bool librariesBound(Needs needs, bool commandsReady) {
    const AutomationModules modules = automationModules();
    switch (needs) {
    case Needs::Nothing: return true;
    case Needs::Core: return modules.core != nullptr;
    case Needs::CoreAndTransport: return modules.core && modules.transport;
    case Needs::CoreAndTargetGui: return modules.core && modules.targetGui && commandsReady;
    }
    return false;
}

}  // namespace

std::optional<CallResult> AutomationObject::invoke(std::int32_t slot, std::vector<Value> inputs,
                                                   CallContext& context, std::string& why) {
    const MethodRow* row = methodBySlot(slot);
    const HandlerRow* handler = handlerFor(slot);
    if (!row || !handler) {
        why = "no method in slot " + std::to_string(slot);
        return std::nullopt;
    }
    const std::size_t count = row->paramCount();
    // One place for every parameter, outputs included. For Get_reg the single input goes to place
    // 0, while value and ret keep the zero.
    std::vector<Value> arguments(count, Value(std::int32_t(0)));
    std::size_t next = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const ParamKind kind = row->params[i].kind;
        if (!takesInput(kind)) continue;
        if (next >= inputs.size() || !holds(inputs[next], kind)) {
            why = std::string(row->name) + ": parameter " + std::to_string(next + 1) + " (" + row->params[i].name +
                  ") is missing or of the wrong kind";
            return std::nullopt;
        }
        arguments[i] = std::move(inputs[next++]);
    }
    // Surplus inputs are refused as well; next now equals the number of inputs the method takes.
    if (next != inputs.size()) {
        why = std::string(row->name) + " takes " + std::to_string(next) + " parameters";
        return std::nullopt;
    }

    CallResult result;
    // A gated call, or one that arrives before start-up bound the libraries,
    // writes nothing at all: the caller's ret stays as it was.
    if ((row->gated && gateClosed()) || !librariesBound(handler->needs, commandsReady_)) {
        result.hr = kSFalse;
        return result;
    }
    MethodCall call(*this, *row, std::move(arguments), context);
    try {
        result.hr = handler->handler(call);
    } catch (const module::MissingEntryPoint&) {
        // The binder has told the user which name is missing.
        result.hr = kSFalse;
    }
    // Reached after a missing entry point too, so the outputs are collected even when hr is
    // kSFalse.
    result.out = call.takeOutputs();
    return result;
}

std::int32_t AutomationObject::advise(ConnectionId connection) {
    // Reusing an empty place keeps other cookies valid: if the second of three sinks leaves, the
    // next one gets cookie 2 and the third keeps 3.
    for (std::size_t i = 0; i < sinks_.size(); ++i) {
        if (!sinks_[i]) {
            sinks_[i] = connection;
            return std::int32_t(i + 1);
        }
    }
    sinks_.emplace_back(connection);
    return std::int32_t(sinks_.size());
}

bool AutomationObject::unadvise(std::int32_t cookie, ConnectionId connection) {
    if (cookie < 1 || std::size_t(cookie) > sinks_.size()) return false;
    auto& place = sinks_[std::size_t(cookie - 1)];
    // A client may only take back its own sinks.
    if (!place || *place != connection) return false;
    place.reset();
    return true;
}

void AutomationObject::dropConnection(ConnectionId connection) {
    // Goes through the whole list, because one connection may have advised several sinks.
    for (auto& place : sinks_) {
        if (place && *place == connection) place.reset();
    }
}

void AutomationObject::fireEvent(std::int32_t code) { notify(code); }

void AutomationObject::showMessage(const ShownMessage& message) { notify(message); }

void AutomationObject::notify(const Notification& notification) {
    // Without a delivery function the notification is dropped, not queued; calling an empty
    // std::function would throw.
    if (!delivery_) return;
    // Delivery may drop a client that cannot keep up, which empties places:
    // walk by index over a list that only ever grows here.
    for (std::size_t i = 0; i < sinks_.size(); ++i) {
        // Works on a copy of the place, so the connection number stays valid even if delivery
        // empties that place.
        if (const auto place = sinks_[i]) delivery_(*place, notification);
    }
}

AutomationObject& automationObject() {
    static AutomationObject object;
    return object;
}

}  // namespace qel::host::automation
