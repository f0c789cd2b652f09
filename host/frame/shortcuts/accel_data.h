// One shortcut binding: a key combination and the command it sends, with
// the category the command was chosen from and the key's flag word for its
// printed name.
#pragma once

#include <cstdint>
#include <map>

// The accelerator entry as the core's message pump translates keys with it.
struct QelAccel {
    std::uint8_t fVirt = 0;
    std::uint16_t key = 0;
    std::uint16_t cmd = 0;
};

inline constexpr std::uint8_t kFVirtKey = 0x01;
inline constexpr std::uint8_t kFShift = 0x04;
inline constexpr std::uint8_t kFControl = 0x08;
inline constexpr std::uint8_t kFAlt = 0x10;

class CAccelData {
public:
    CAccelData() = default;
    // `modifiers`: 1 Shift, 2 Ctrl, 4 Alt; other bits are ignored.
    CAccelData(std::uint16_t command, std::uint32_t category, std::uint16_t virtualKey,
               std::uint32_t modifiers, std::uint32_t keyFlags)
        : command_(command), category_(category), keyFlags_(keyFlags) {
        accel_.fVirt = kFVirtKey;
        if (modifiers & 1) accel_.fVirt |= kFShift;
        if (modifiers & 2) accel_.fVirt |= kFControl;
        if (modifiers & 4) accel_.fVirt |= kFAlt;
        accel_.key = virtualKey;
        accel_.cmd = command;
    }

    std::uint16_t command() const { return command_; }
    std::uint32_t category() const { return category_; }
    std::uint32_t keyFlags() const { return keyFlags_; }
    const QelAccel& accel() const { return accel_; }

    // As read from a file, where every field stands on its own.
    static CAccelData fromStored(std::uint32_t category, std::uint32_t keyFlags, QelAccel accel) {
        CAccelData data;
        data.command_ = accel.cmd;
        data.category_ = category;
        data.keyFlags_ = keyFlags;
        data.accel_ = accel;
        return data;
    }

    friend bool operator==(const CAccelData& a, const CAccelData& b) {
        return a.command_ == b.command_ && a.category_ == b.category_ &&
               a.keyFlags_ == b.keyFlags_ && a.accel_.fVirt == b.accel_.fVirt &&
               a.accel_.key == b.accel_.key && a.accel_.cmd == b.accel_.cmd;
    }

private:
    std::uint16_t command_ = 0;
    std::uint32_t category_ = 0;
    std::uint32_t keyFlags_ = 0;
    QelAccel accel_;
};

// Hot-key code (virtual key in the low byte; 1 Shift, 2 Ctrl, 4 Alt,
// 8 extended in the next) to its binding; one binding per combination.
using ShortcutTable = std::map<std::uint32_t, CAccelData>;
