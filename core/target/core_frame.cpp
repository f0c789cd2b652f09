/*
 * Builds the core's one frame object on first use and connects its parts: events go out as window
 * messages, and the pump reads its time limit from the settings whenever it asks for it.
 */
#include "core/target/core_frame.h"

#include "platform/system/tick_count.h"
#include "platform/window/window_registry.h"

#include <memory>
#include <new>

namespace qel::core {
namespace {

void sendToWindow(WindowHandle window, std::uint32_t message, std::uintptr_t first,
                  std::intptr_t second) {
    win::sendMessage(window, message, first, second);
}

}  // namespace

CoreFrame::CoreFrame()
    : events_(sendToWindow),
      pump_(system::tickCount, [this] {
          return std::chrono::milliseconds(settings_.read(settings::kPumpTimeLimit));
      }) {}

CoreFrame& coreFrame() {
    // Placement new into static storage registers no destructor, and the static pointer makes
    // construction happen once.
    alignas(CoreFrame) static unsigned char storage[sizeof(CoreFrame)];
    static CoreFrame* const frame = ::new (storage) CoreFrame();
    return *frame;
}

}  // namespace qel::core
