#include "addins/rtos/views/view_input.h"

namespace qel::rtos {

std::optional<int> rowScrollCode(int key) {
    switch (key) {
        case Qt::Key_Up: return 0;
        case Qt::Key_Down: return 1;
        case Qt::Key_PageUp: return 2;
        case Qt::Key_PageDown: return 3;
        case Qt::Key_Home: return 5;
        case Qt::Key_End: return 6;
        default: return std::nullopt;
    }
}

}  // namespace qel::rtos
