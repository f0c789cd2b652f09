// The disassembler's M and X flags as two drop-down lists (1125, 1126)
// whose index is the flag: "0 : Word" and "1 : Byte". The dialogs that ask
// for them also keep the shortcut keys away while they are open, so that
// what is typed reaches their controls.
#pragma once

#include "platform/portable_types.h"

#include <cstdint>

class QComboBox;
class QGridLayout;
class QWidget;

namespace qel::srcwin {

class QEL_EXPORT MxFlagLists {
public:
    // Adds "M Flag:" and "X Flag:" with their lists to the grid from the row on.
    MxFlagLists(QWidget* owner, QGridLayout* grid, int row);

    // Shows the flags (anything but 1 is 0).
    void Show(std::int32_t m, std::int32_t x);
    std::int32_t M() const;
    std::int32_t X() const;
    void SetEnabled(bool enabled);

    QComboBox* MList() const { return m_; }
    QComboBox* XList() const { return x_; }

private:
    QComboBox* m_ = nullptr;
    QComboBox* x_ = nullptr;
};

// Removes the application's shortcut-key table while it lives and builds
// it again as it goes.
class QEL_EXPORT ShortcutKeysAway {
public:
    ShortcutKeysAway();
    ~ShortcutKeysAway();
    ShortcutKeysAway(const ShortcutKeysAway&) = delete;
    ShortcutKeysAway& operator=(const ShortcutKeysAway&) = delete;
};

}  // namespace qel::srcwin
