// The texts the kn command shows for a task's state byte and flag wait mode.
#pragma once

#include <cstdint>
#include <string>

namespace qel::targetgui {

// Two blanks, the state, "-SUS" and "-PAUSE" as they apply, padded to 25.
inline std::string taskStatusText(std::uint8_t state, bool running) {
    const int code = state & 0x3F;
    const bool suspended = (state & 0x80) != 0;
    const bool paused = (state & 0x40) != 0;
    std::string text = "  ";
    if (code == 0) {
        text += suspended ? "SUS" : running ? "RUN" : "RDY";
    } else if (code == 1) {
        text += suspended ? "NO Status!!" : "DMT";
    } else {
        switch (code) {
        case 2: text += "WAI(SLP)"; break;
        case 6: text += "WAI(DLY)"; break;
        case 10: text += "WAI(FLG)"; break;
        case 14: text += "WAI(FLG-TMO)"; break;
        case 18: text += "WAI(SEM)"; break;
        case 22: text += "WAI(SEM-TMO)"; break;
        case 34: text += "WAI(MBX)"; break;
        case 38: text += "WAI(MBX-TMO)"; break;
        default: text += "WAI(SLP-TMO)"; break;
        }
        if (suspended) text += "-SUS";
    }
    if (paused && !(code == 1 && suspended)) text += "-PAUSE";
    if (text.size() < 25) text.append(25 - text.size(), ' ');
    return text;
}

inline const char* flagWaitModeText(std::uint8_t mode) {
    switch (mode) {
    case 0: return "TWF_ANDW";
    case 1: return "TWF_ANDW+TWF_CLR";
    case 2: return "TWF_ORW";
    case 3: return "TWF_ORW+TWF_CLR";
    default: return "-------";
    }
}

}  // namespace qel::targetgui
