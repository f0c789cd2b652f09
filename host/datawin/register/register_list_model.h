// The register window without its drawing: the register set read from the
// definition file, the rows the display mode lets through, the bank and
// radix commands, reading the target's registers and the layout of the
// bit-field area under the list.
#pragma once

#include "host/datawin/register/reg_data.h"
#include "host/datawin/register/register_definition_file.h"
#include "platform/portable_types.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace qel::host {

namespace register_command {
inline constexpr std::uint32_t kFont = 42000;
inline constexpr std::uint32_t kColour = 42002;
inline constexpr std::uint32_t kHideRadix = 42100;
inline constexpr std::uint32_t kHideFlags = 42101;
inline constexpr std::uint32_t kHideDpr = 42102;
inline constexpr std::uint32_t kBank0 = 42103;
inline constexpr std::uint32_t kBank1 = 42104;
inline constexpr std::uint32_t kRadixStep = 42105;
inline constexpr std::uint32_t kDec = 42205;
inline constexpr std::uint32_t kHex = 42206;
inline constexpr std::uint32_t kBin = 42207;
}  // namespace register_command

inline constexpr std::uint32_t kBank1Background = 0x00C0C0C0;
inline constexpr std::uint32_t kRowBackground = 0x00FFFFFF;
inline constexpr int kRadixColumnFallbackWidth = 20;

struct RegisterRect {
    int x = 0, y = 0, w = 0, h = 0;
    bool operator==(const RegisterRect&) const = default;
};

// Where the bit-field area puts its controls: per field (flag registers in
// order, fields in order) a name button over a value field; fillers cover
// the rest of each row.
struct RegisterLayout {
    RegisterRect list;
    std::vector<std::pair<RegisterRect, RegisterRect>> fields;  // button, value
    std::vector<std::pair<RegisterRect, RegisterRect>> fillers;
    int areaHeight = 0;
};

class QEL_EXPORT RegisterListModel {
public:
    explicit RegisterListModel(RegisterAccess access);
    RegisterListModel(const RegisterListModel&) = delete;
    RegisterListModel& operator=(const RegisterListModel&) = delete;

    // Reads the definition; 0 after a shown error.
    int LoadDefinitionFile(const std::filesystem::path& file);
    // `file` names the definition in its error.
    int LoadDefinition(std::istream& in, const std::string& file = {});
    // All registers from the target; 0 after the core's error was shown
    // (registers not read keep their values).
    int ReadRegisters();

    // The frame's title changes with the bank commands.
    void setTitleHandler(std::function<void(const std::string&)> handler) { onTitle_ = std::move(handler); }

    int Mode() const { return mode_; }
    const std::vector<CRegData*>& Rows() const { return rows_; }
    const std::vector<std::unique_ptr<CRegData>>& Registers() const { return definition_.registers; }
    const std::vector<CFlagReg*>& FlagRegisters() const { return definition_.flagRegisters; }
    void RebuildRows();
    static std::string RadixText(const CRegData& reg);
    std::uint32_t Background(const CRegData& reg) const;
    std::uint32_t ValueColour(const CRegData& reg) const;

    void Bank0();
    void Bank1();
    void HideDpr();
    void RadixStep();
    // The radix of one row; nothing without a row.
    void SetRowRadix(int row, std::uint32_t radix);
    bool HideFlags() const { return hideFlags_; }
    void ToggleFlags();
    bool HideRadix() const { return hideRadix_; }
    // Hides (remembering width) or shows the radix column; the width to show.
    int ToggleRadix(int currentWidth);
    int RememberedRadixWidth() const { return radixWidth_; }
    void SetRememberedRadixWidth(int width) { radixWidth_ = width; }
    // Whether a command's menu item is checked; the radix items by the
    // radix of `row`, the row they set. Both of the window's menus ask here.
    bool Checked(std::uint32_t command, int row = -1) const;

    // The layout for a view of width x height, with the button font's widest
    // character and its height.
    RegisterLayout Layout(int width, int height, int charWidth, int charHeight) const;

private:
    bool filtered(const CRegData& reg) const;

    RegisterAccess access_;
    RegisterDefinition definition_;
    std::vector<CRegData*> rows_;
    std::function<void(const std::string&)> onTitle_;
    int mode_ = kRegisterViewModeDefault;
    bool hideFlags_ = false;
    bool hideRadix_ = false;
    int radixWidth_ = 0;
};

}  // namespace qel::host
