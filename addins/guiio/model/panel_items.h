// The items of the two panels: buttons and texts of the input panel,
// labels, LEDs and texts of the output panel. Texts are kept as the bytes
// the user typed or the file held (UTF-8 when shown); lengths count bytes.
#pragma once

#include "addins/guiio/model/panel_geometry.h"

#include <cstdint>
#include <string>

namespace qel::guiio {

// A logical font as the panel files keep it.
struct PanelFont {
    // The face name holds at most this many bytes.
    static constexpr std::size_t kMaxFace = 31;
    int height = 14;
    int width = 0;
    int escapement = 0;
    int orientation = 0;
    int weight = 400;
    std::uint8_t italic = 0;
    std::uint8_t underline = 0;
    std::uint8_t strikeOut = 0;
    std::uint8_t charSet = 1;
    std::uint8_t outPrecision = 0;
    std::uint8_t clipPrecision = 0;
    std::uint8_t quality = 0;
    std::uint8_t pitchAndFamily = 49;
    std::string face = "FixedSys";
    bool operator==(const PanelFont&) const = default;
};

// Colours are 0x00BBGGRR.
struct GuiPanelText {
    std::string text = "Text";
    PanelFont font;
    int pointSize = 11;
    std::uint32_t textColour = 0;
    std::uint32_t backColour = 0xC0C0C0;
    bool operator==(const GuiPanelText&) const = default;
};

enum AddressType : int { kAddressPlain = 0, kAddressAndBit = 1, kAddressBitSymbol = 2 };

struct GuiInputButton {
    int addressType = kAddressPlain;
    std::string name = "Button";
    std::string addressText;
    std::uint32_t address = 0;
    std::string dataText;
    std::uint32_t data = 0;
    int size = 1;
    std::string vectorText;
    std::int32_t vector = 0;
    std::string iplText;
    std::int32_t ipl = 0;
    std::string bitSymbol;
    int bitValue = 0;
    int notUse = 0;
    std::string maskText;
    std::uint32_t mask = 0xFF;
    bool operator==(const GuiInputButton&) const = default;
};

enum InputKind : int { kInputButton = 0, kInterruptButton = 1, kInputInterruptButton = 2, kUnsetButton = 3, kInputText = 4 };

struct GuiInputItem {
    PanelRect rect;
    int kind = kUnsetButton;
    GuiInputButton button;
    GuiPanelText text;
    int controlId = 0;
    bool isText() const { return kind == kInputText; }
};

enum IndicatorMode : int { kModeNone = -1, kModeBit = 0, kModeData = 1 };
enum IndicatorLogic : int { kLogicPositive = 0, kLogicNegative = 1 };

struct GuiIndicator {
    bool set = false;
    std::string addressText;
    std::uint32_t address = 0;
    int mode = kModeBit;
    std::string bitText;
    int bit = 0;
    int logic = kLogicPositive;
    std::string name1;
    std::string name2;
    std::string data1Text;
    int data1 = 0;
    std::string data2Text;
    int data2 = 0;
    std::uint32_t colour1 = 0;
    std::uint32_t colour2 = 0;
    bool operator==(const GuiIndicator&) const = default;
};

enum OutputKind : int { kOutputLabel = 0, kOutputLed = 1, kOutputText = 2 };

struct GuiOutputItem {
    PanelRect rect;
    int kind = kOutputLabel;
    GuiIndicator indicator;
    GuiPanelText text;
    int controlId = 0;
    bool isText() const { return kind == kOutputText; }
};

}  // namespace qel::guiio
