/*
 * Passes C calls on to the event channel and the message pump of the core frame. Requests travel
 * through records: an EVT_Set function fills the record of its kind and the matching EVT_Chk
 * function reads it later. Reading does not clear a record, so the same request is given again
 * until the next one of that kind replaces it. Events take the other way and are delivered during
 * the call itself.
 */
#include "core/api/automation_sink.h"
#include "core/api/evt.h"
#include "core/target/core_frame.h"
#include "platform/window/target_turn.h"

using qel::core::coreFrame;
using qel::core::RequestKind;

namespace {

// Each output pointer may be null, and the value is also the return value, so a caller can ask for
// it alone.
std::uint32_t giveRequest(RequestKind kind, std::uint16_t* line, const char** text,
                          std::uint32_t* value) {
    const auto& record = coreFrame().events().request(kind);
    if (line) *line = record.line;
    // An empty text is given as null. Otherwise the pointer leads into the record itself, so it
    // must be copied before the next request of this kind is set.
    if (text) *text = record.text.empty() ? nullptr : record.text.c_str();
    if (value) *value = record.value;
    return record.value;
}

}  // namespace

extern "C" {

qel::WindowHandle EVT_SetHWND(qel::WindowHandle window) {
    return coreFrame().events().setWindow(window);
}

void EVT_ConnectionStartCOM() { coreFrame().events().connectAutomation(); }

std::int32_t EVT_ChkConnectionStartCOM() {
    return coreFrame().events().automationConnected() ? 1 : 0;
}

// The handlers have finished when this returns. The 1 does not tell whether anyone received the
// event: with request mode 0 it is dropped and the answer is the same.
std::int32_t EVT_Happen(std::int32_t code) {
    coreFrame().events().happen(code);
    return 1;
}

// Gives 1 when the mode was taken; a mode other than 0 or 1 gives 0 and leaves the old one in
// force.
std::int32_t EVT_RequestMode(std::int32_t mode) {
    return coreFrame().events().setRequestMode(mode) ? 1 : 0;
}

void EVT_SetFunc(std::uint16_t line, const char* text, std::uint32_t value) {
    coreFrame().events().setRequest(RequestKind::Function, line, text, value);
}
void EVT_SetFile(std::uint16_t line, const char* text, std::uint32_t value) {
    coreFrame().events().setRequest(RequestKind::File, line, text, value);
}
void EVT_SetUp(std::uint16_t line, const char* text, std::uint32_t value) {
    coreFrame().events().setRequest(RequestKind::Up, line, text, value);
}
void EVT_SetDown(std::uint16_t line, const char* text, std::uint32_t value) {
    coreFrame().events().setRequest(RequestKind::Down, line, text, value);
}

std::uint32_t EVT_ChkFunc(std::uint16_t* line, const char** text, std::uint32_t* value) {
    return giveRequest(RequestKind::Function, line, text, value);
}
std::uint32_t EVT_ChkFile(std::uint16_t* line, const char** text, std::uint32_t* value) {
    return giveRequest(RequestKind::File, line, text, value);
}
std::uint32_t EVT_ChkUp(std::uint16_t* line, const char** text, std::uint32_t* value) {
    return giveRequest(RequestKind::Up, line, text, value);
}
std::uint32_t EVT_ChkDown(std::uint16_t* line, const char** text, std::uint32_t* value) {
    return giveRequest(RequestKind::Down, line, text, value);
}

void EVT_SetLoadfile(const char* path, std::int32_t mode) {
    coreFrame().events().setLoadRequest(path, mode);
}

void EVT_ChkLoadfile(const char** path, std::int32_t* mode) {
    const auto& load = coreFrame().events().loadRequest();
    // Like the request texts, this path belongs to the record and changes with the next
    // EVT_SetLoadfile.
    if (path) *path = load.path.empty() ? nullptr : load.path.c_str();
    if (mode) *mode = load.mode;
}

// The Cancel of a box or a script: a STOP bound to the work under way; with
// none, a target running freely runs on (the STOP box ends its command only).
void EVT_Cancel() { qel::win::requestStopOfWork(); }

std::int32_t EVT_SetAccelData(void* table, qel::WindowHandle window) {
    coreFrame().pump().setAccelerators(table, window);
    return 1;
}

}

namespace qel::core {

// Automation clients are told of events once both this factory is set and EVT_ConnectionStartCOM
// was called; the order of the two does not matter.
void setAutomationSinkFactory(AutomationSinkFactory factory) {
    coreFrame().events().setAutomationFactory(std::move(factory));
}

}  // namespace qel::core
