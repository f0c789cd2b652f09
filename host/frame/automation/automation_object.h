// The one automation object of the process: every client call, and every
// target event of the core, goes through it.
//
// It keeps the gate (shut by a client's Lock, and while the monitor firmware
// is replaced) and the list of event sinks: each place holds the connection
// of the client that advised it, or nothing once that client unadvised or
// left; a new sink takes the first empty place.
#pragma once

#include "host/frame/automation/automation_value.h"
#include "host/frame/automation/method_call.h"
#include "platform/portable_types.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace qel::host::automation {

struct CallResult {
    std::int32_t hr = kSOk;
    Outputs out;
};

// A message box or question that the program answered by itself because
// nobody sits at it (a start for automation): what it said and which answer
// it took.
struct ShownMessage {
    std::string text;
    std::string title;
    std::string answer;  // "Ok", "Cancel", "Yes" or "No"
};

// What an advised client hears: a target event's code, or a shown message.
using Notification = std::variant<std::int32_t, ShownMessage>;

class QEL_EXPORT AutomationObject {
public:
    using ConnectionId = std::uint64_t;
    using EventDelivery = std::function<void(ConnectionId, const Notification&)>;

    // Runs one method. `inputs` holds the values of the parameters that take
    // input, in order, of the kinds the table gives; nullopt with `why` when
    // they do not match.
    std::optional<CallResult> invoke(std::int32_t slot, std::vector<Value> inputs, CallContext& context,
                                     std::string& why);

    // Whether the target GUI library's command language bound the core at
    // start-up: one that could not would call through what it lacks, so
    // Cmd_parse answers S_FALSE until then.
    void setCommandsReady(bool ready) { commandsReady_ = ready; }

    void lock() { gate_ = 1; }
    void unlock() { gate_ = 0; }
    void setDownloading(bool downloading) { downloading_ = downloading; }
    bool gateClosed() const { return gate_ != 0 || downloading_; }

    // Cookies count from 1: the place in the sink list plus one.
    std::int32_t advise(ConnectionId connection);
    bool unadvise(std::int32_t cookie, ConnectionId connection);
    void dropConnection(ConnectionId connection);
    void setEventDelivery(EventDelivery delivery) { delivery_ = std::move(delivery); }
    // Passes the code to every sink in list order.
    void fireEvent(std::int32_t code);
    // Passes the message to every sink in list order.
    void showMessage(const ShownMessage& message);

private:
    void notify(const Notification& notification);

    std::int32_t gate_ = 0;
    bool downloading_ = false;
    bool commandsReady_ = true;
    std::vector<std::optional<ConnectionId>> sinks_;
    EventDelivery delivery_;
};

QEL_EXPORT AutomationObject& automationObject();

}  // namespace qel::host::automation
