// Target events entering the main window: the frame's own reactions first,
// then the command-update pass (not during start-up), the document's views,
// and last the command language, for every code.
#include "host/frame/mainframe/frame_events.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace qel::host::test {
namespace {

// The first three fields are the answers the port gives when asked; calls is one log shared by the
// acting callbacks, so the order between different callbacks can be checked too.
struct EventRecord {
    bool starting = false;
    std::optional<std::string> measure;
    std::optional<std::string> breakReason;
    std::vector<std::string> calls;
};

// The callbacks hold the record by reference and read its fields only when called, so the record
// must outlive the returned FrameEvents.
FrameEvents eventsOver(EventRecord& r) {
    FrameEventPort port;
    port.startRunTimer = [&r] { r.calls.push_back("timer on"); };
    port.stopRunTimer = [&r] { r.calls.push_back("timer off"); };
    port.runStopped = [&r] { r.calls.push_back("stop text"); };
    port.acceptDrops = [&r](bool on) { r.calls.push_back(on ? "drops on" : "drops off"); };
    // Asking for the time or the cause leaves no entry in the log; only showing them does.
    port.measure = [&r] { return r.measure; };
    port.breakReason = [&r] { return r.breakReason; };
    port.showMeasure = [&r](const char* text) { r.calls.push_back(std::string("measure ") + text); };
    // A null text means the break display is collapsed. It gets its own entry, since building a
    // string from null is undefined.
    port.showBreak = [&r](const char* text) {
        r.calls.push_back(text ? std::string("break ") + text : std::string("break collapsed"));
    };
    port.starting = [&r] { return r.starting; };
    port.commandUpdate = [&r] { r.calls.push_back("update"); };
    port.updateViews = [&r](long code) { r.calls.push_back("views " + std::to_string(code)); };
    port.commandLanguage = [&r](long code) { r.calls.push_back("cmd " + std::to_string(code)); };
    return FrameEvents(port);
}

struct EventCase {
    const char* name;
    long code;
    bool starting;
    std::optional<std::string> measure;
    std::optional<std::string> breakReason;
    std::vector<std::string> expected;
};

TEST(FrameEvents, EachCodeGoesThroughTheFrameTheWindowsTheViewsAndTheCommandLanguage) {
    // With "125" and "7", code 1002 logs "measure 125" and then "break 7"; with neither, no
    // measure entry appears but the break display still collapses. For code 1029 the cause "3"
    // only selects the fixed text "BREAK: ---" and is not shown itself.
    const std::vector<EventCase> cases{
        {"started", 1001, false, {}, {}, {"timer on", "drops off", "update", "views 1001", "cmd 1001"}},
        {"stopped with time and cause", 1002, false, "125", "7",
         {"timer off", "stop text", "drops on", "measure 125", "break 7", "update", "views 1002", "cmd 1002"}},
        {"stopped without either", 1002, false, {}, {},
         {"timer off", "stop text", "drops on", "break collapsed", "update", "views 1002", "cmd 1002"}},
        {"before go with a cause", 1029, false, {}, "3",
         {"break BREAK: ---", "update", "views 1029", "cmd 1029"}},
        {"before go without one", 1029, false, {}, {},
         {"break collapsed", "update", "views 1029", "cmd 1029"}},
        {"exit", 1028, false, {}, {}, {"update", "views 1028", "cmd 1028"}},
        {"during start-up", 1003, true, {}, {}, {"views 1003", "cmd 1003"}},
    };
    for (const EventCase& c : cases) {
        SCOPED_TRACE(c.name);
        EventRecord r;
        r.starting = c.starting;
        r.measure = c.measure;
        r.breakReason = c.breakReason;
        FrameEvents events = eventsOver(r);
        EXPECT_EQ(events.onTargetEvent(c.code), 1);
        // Whole lists are compared, so an extra, missing or reordered call fails the case.
        EXPECT_EQ(r.calls, c.expected);
    }
}

}  // namespace
}  // namespace qel::host::test
