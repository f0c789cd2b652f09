// The key field of the "Shortcut Key" page: one key combination, and beside
// it the flag word of the last key that went down in it (scan code in bits
// 16-23, extended key in bit 24), which tells a cursor-block key from its
// twin on the number pad.
#pragma once

#include "platform/portable_types.h"

#include <QKeySequenceEdit>

#include <cstdint>

namespace qel::host::customize {

class QEL_EXPORT CShortcutHotKeyCtrl : public QKeySequenceEdit {
public:
    explicit CShortcutHotKeyCtrl(QWidget* parent = nullptr);

    std::uint32_t GetKeyFlags() const { return keyFlags_; }
    // The hot-key code of the key held (0 for none): virtual key in the low
    // byte; 1 Shift, 2 Ctrl, 4 Alt, 8 extended key in the next.
    std::uint32_t hotKey() const { return hotKey_; }
    void clearKey();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;

private:
    std::uint32_t keyFlags_ = 0;
    std::uint32_t hotKey_ = 0;
};

}  // namespace qel::host::customize
