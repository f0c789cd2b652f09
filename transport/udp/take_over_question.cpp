/*
 * Words the question asked when another front end holds the emulator, and reduces the reply to yes
 * or no.
 */
#include "transport/udp/take_over_question.h"

#include "platform/ui/ui_services.h"

#include <cstdio>

namespace qel::transport {

std::string takeOverQuestion(const lan::QueryAnswer& answer) {
    char text[256];
    // Two digits are a minimum: 0x000A prints as 0A, 0x1234 as 1234.
    std::snprintf(text, sizeof text,
                  "Emulater is already connected to other F/E.\n"
                  "F/E Info: Ethernet Addr(%02hX%02hX%02hX) IP Addr(%08X) IP Port(%04hX).\n"
                  "Would you like to connect with current F/E?",
                  answer.ethernet[0], answer.ethernet[1], answer.ethernet[2], answer.ipv4, answer.port);
    return text;
}

bool agreeToTakeOver(const lan::QueryAnswer& answer) {
    auto& ui = ui::uiServices();
    ui.beep();
    // With nobody to answer, the emulator stays with its holder, though the beep has sounded.
    if (!ui.canAnswer()) return false;
    return ui.messageBox(takeOverQuestion(answer), kTakeOverTitle, ui::Buttons::OkCancel,
                         ui::Icon::Question) == ui::Answer::Ok;
}

}  // namespace qel::transport
