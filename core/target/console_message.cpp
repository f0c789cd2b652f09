#include "core/target/console_message.h"

#include "platform/ui/ui_services.h"

#include <array>
#include <cstdio>

namespace qel::core {

std::string formatConsoleText(const char* format, std::va_list arguments) {
    std::array<char, kConsoleTextSize> text{};
    if (format) std::vsnprintf(text.data(), text.size(), format, arguments);
    return std::string(text.data());
}

std::int32_t showConsoleText(std::string_view text, std::string_view caption) {
    auto& ui = ui::uiServices();
    ui.beep();
    // The box waits for the person with events flowing; shown during target
    // work, what they start is delivered below it and finds the target busy.
    return static_cast<std::int32_t>(
        ui.messageBox(text, caption, ui::Buttons::Ok, ui::Icon::None));
}

}  // namespace qel::core
