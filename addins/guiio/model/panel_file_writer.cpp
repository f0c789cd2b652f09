/*
 * Builds the text of both panel files, always in the layout with the GIF01 or GOF01 header. A line
 * starts with the common rectangle part, and buttonLine and outputLine append the parts its kind
 * needs; buttons and outputs join the lines into a file. The fields carry no names, so their
 * order, blanks and number bases must change together with PanelFileReader. Addresses are written
 * as their expression texts, not their values, and are evaluated again on reading.
 */
#include "addins/guiio/model/panel_file_writer.h"

#include <cstdio>

namespace qel::guiio {
namespace {

// The length in front lets a text contain blanks: "Run now" becomes "7 Run now".
std::string counted(const std::string& text) { return std::to_string(text.size()) + ' ' + text; }

// Lower-case digits without a prefix, so 255 gives "ff"; eight digits and the terminator fit the
// buffer.
std::string hex(std::uint32_t value) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%x", value);
    return buffer;
}

// Right goes before top, the order readRect expects, and the closing blank lets the next part
// follow directly.
std::string rectFields(const char* header, const PanelRect& r, int kind) {
    return std::string(header) + ' ' + std::to_string(r.left) + ' ' + std::to_string(r.right) + ' ' +
           std::to_string(r.top) + ' ' + std::to_string(r.bottom) + ' ' + std::to_string(kind) + ' ';
}

// The point size must stay behind the height, as the reader combines the two once it has both.
std::string textPart(const GuiPanelText& t) {
    return counted(t.text) + ' ' + counted(t.font.face) + ' ' + std::to_string(t.font.width) + ' ' +
           std::to_string(t.font.height) + ' ' + std::to_string(t.font.weight) + ' ' +
           std::to_string(int(t.font.italic)) + ' ' + std::to_string(t.pointSize) + ' ' +
           std::to_string(t.textColour) + ' ' + std::to_string(t.backColour);
}

// Starts with a blank because the name in front of it ends without one.
std::string dataPart(const GuiInputButton& b) {
    std::string line = ' ' + std::to_string(b.addressType) + ' ';
    switch (b.addressType) {
    case kAddressPlain:
        line += counted(b.addressText) + ' ' + counted(b.dataText) + ' ' + std::to_string(b.size) + ' ' + hex(b.mask);
        break;
    case kAddressAndBit:
        line += counted(b.addressText) + ' ' + std::to_string(b.size) + ' ' + std::to_string(b.notUse) + ' ';
        // In this form the values themselves are written in hex, since the reader sets no texts
        // for them.
        if (b.notUse == 1)
            line += hex(b.data) + ' ' + hex(b.mask);
        else
            line += counted(b.dataText) + ' ' + counted(b.maskText);
        break;
    case kAddressBitSymbol: line += counted(b.bitSymbol) + ' ' + std::to_string(b.bitValue); break;
    default: break;
    }
    return line;
}

std::string interruptPart(const GuiInputButton& b) { return ' ' + counted(b.vectorText) + ' ' + counted(b.iplText); }

// A flag and then the text: "Up" becomes "1 2 Up " and an empty name "0 ". The closing blank parts
// it from what follows.
std::string namePart(const std::string& name) { return name.empty() ? std::string("0 ") : "1 " + counted(name) + ' '; }

// A reader takes a carriage return before the line's end for part of that
// end: a line whose last text ends in one gets a closing blank, which the
// reader skips after the text.
std::string ended(std::string line) {
    if (!line.empty() && line.back() == '\r') line += ' ';
    return line;
}

}  // namespace

std::string PanelFileWriter::buttonLine(const GuiInputItem& item) {
    std::string line = rectFields("GIF01", item.rect, item.kind);
    const GuiInputButton& b = item.button;
    switch (item.kind) {
    case kInputButton: line += counted(b.name) + dataPart(b); break;
    case kInterruptButton: line += counted(b.name) + interruptPart(b); break;
    case kInputInterruptButton: line += counted(b.name) + dataPart(b) + interruptPart(b); break;
    case kUnsetButton: line += counted(b.name); break;
    case kInputText: line += textPart(item.text); break;
    default: break;
    }
    return ended(std::move(line));
}

std::string PanelFileWriter::outputLine(const GuiOutputItem& item) {
    std::string line = rectFields("GOF01", item.rect, item.kind);
    if (item.kind == kOutputText) return ended(line + textPart(item.text));
    const GuiIndicator& ind = item.indicator;
    // The reader stops at this 0, so the colours or names of an unset indicator are not saved.
    if (!ind.set) return line + "0 ";
    // The mode is written as 1 or 0 rather than as the constant's own value, because the reader
    // only tells zero from nonzero.
    line += "1 " + counted(ind.addressText) + ' ' + std::to_string(ind.mode == kModeData ? 1 : 0) + ' ';
    if (ind.mode == kModeData)
        line += counted(ind.data1Text) + ' ' + counted(ind.data2Text) + ' ';
    else
        line += counted(ind.bitText) + ' ' + std::to_string(ind.logic) + ' ';
    if (item.kind == kOutputLed)
        line += hex(ind.colour1) + ' ' + hex(ind.colour2) + ' ';
    else
        line += namePart(ind.name1) + namePart(ind.name2);
    return ended(std::move(line));
}

std::string PanelFileWriter::buttons(const std::vector<GuiInputItem>& newestFirst) {
    std::string file;
    // The list is walked backwards to put the oldest item first in the file, so what the reader
    // gives back is in the opposite order to this list.
    for (auto it = newestFirst.rbegin(); it != newestFirst.rend(); ++it) file += buttonLine(*it) + '\n';
    return file;
}

std::string PanelFileWriter::outputs(const std::vector<GuiOutputItem>& newestFirst) {
    std::string file;
    for (auto it = newestFirst.rbegin(); it != newestFirst.rend(); ++it) file += outputLine(*it) + '\n';
    return file;
}

}  // namespace qel::guiio
