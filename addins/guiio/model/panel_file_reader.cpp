/*
 * Turns the lines of both panel file kinds into items, in the current and the old layout. readAll
 * splits the stream and hands each line to buttonLine or outputLine, which set up a PanelTokenizer
 * and a LineReader for it and let readButton or readOutput take the fields. A field that fails
 * throws Refused, which those two line functions catch and turn into an error number. Each read
 * moves the shared tokenizer on, so the order of the reads is the file format itself. After the
 * first refusal readAll only collects lines.
 */
#include "addins/guiio/model/panel_file_reader.h"

#include "addins/guiio/model/panel_tokenizer.h"
#include "platform/font_units.h"

#include <string>

namespace qel::guiio {
namespace {

using Error = std::optional<std::int32_t>;

// A line refused for what it holds, with the file kind's error.
struct Refused {
    // One of the panel_error values; kCurrentError when the evaluator or the bit symbol look-up
    // failed.
    std::int32_t number;
};

// Reads one line with its "\n" removed, whole up to a size no panel file
// comes near; the rest of a longer line is passed over and `cut` set. False
// at the end of the stream.
bool readRawLine(std::istream& in, std::string& line, bool& cut) {
    line.clear();
    cut = false;
    // Peeking first keeps a closing "\n" from yielding an extra empty line, while a last line
    // without one is still read.
    if (!in.good() || in.peek() == std::char_traits<char>::eof()) return false;
    char c = 0;
    // The loop runs on past the size limit to use up the whole line, so that the next call starts
    // at the beginning of a line.
    while (in.get(c) && c != '\n') {
        if (line.size() < kMaxKeptPanelLine)
            line.push_back(c);
        else
            cut = true;
    }
    return true;
}

// The line as the items read it: without a carriage return before its end.
std::string_view content(const std::string& raw) {
    // Only the view is shortened; raw keeps its carriage return, so a refused line can be stored
    // as it stood.
    std::string_view line = raw;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    return line;
}

bool inCanvas(std::int64_t value) { return value >= 0 && value <= kCanvasSize; }

// Left, right, top, bottom, in this order; refused outside the canvas or
// when empty.
bool readRect(PanelTokenizer& t, PanelRect& rect) {
    // Each declarator is complete before the next one starts, so the numbers are taken in file
    // order: "10 50 20 40" is left 10, right 50, top 20, bottom 40.
    const std::int64_t left = t.number(), right = t.number(), top = t.number(), bottom = t.number();
    if (!inCanvas(left) || !inCanvas(right) || !inCanvas(top) || !inCanvas(bottom)) return false;
    if (left >= right || top >= bottom) return false;
    // The members go in as left, top, right, bottom, which is not the order in the file.
    rect = {int(left), int(top), int(right), int(bottom)};
    return true;
}

// Reads the fields of one line and turns a failure into a thrown Refused, so the read functions
// need no test after each field. It holds references to the tokenizer and the evaluator, and both
// must outlive it.
class LineReader {
public:
    LineReader(PanelTokenizer& t, PanelEvaluator& evaluator, std::int32_t formatError)
        : t_(t), evaluator_(evaluator), formatError_(formatError) {}

    std::string counted() {
        auto text = t_.counted();
        if (!text) throw Refused{formatError_};
        return std::move(*text);
    }
    std::string word() { return std::string(t_.word()); }
    std::uint32_t evaluate(const std::string& text, int radix) {
        // The expression is evaluated while the line is being read, so an item gets the value that
        // holds at loading time.
        const auto value = evaluator_.evaluate(text, radix);
        if (!value) throw Refused{panel_error::kCurrentError};
        return *value;
    }
    // Always leaves by the throw, so the code after a guarded call may rely on the condition, as
    // readIndicator does when it dereferences the colours.
    void refuse() const { throw Refused{formatError_}; }

    void text(GuiPanelText& text) {
        text.text = counted();
        text.font = PanelFont{};
        text.font.face = counted();
        // A face name that is too long is cut, not refused.
        if (text.font.face.size() > PanelFont::kMaxFace) text.font.face.resize(PanelFont::kMaxFace);
        text.font.width = int(t_.number());
        text.font.height = int(t_.number());
        text.font.weight = int(t_.number());
        text.font.italic = std::uint8_t(t_.number() & 0xFF);
        text.pointSize = int(t_.number());
        // The height can be settled only now, because the point size it is worked out with comes
        // after it in the line.
        text.font.height = storedFontHeight(text.font.height, text.pointSize);
        text.textColour = std::uint32_t(t_.number());
        text.backColour = std::uint32_t(t_.number());
    }

    PanelTokenizer& t_;
    PanelEvaluator& evaluator_;
    std::int32_t formatError_;
};

bool validSize(std::int64_t size) { return size == 1 || size == 2 || size == 4; }

// Reads what follows a button's name, in the form its leading digit picks. An address type without
// a case is not refused; the remaining fields are left as they were.
void readButtonData(LineReader& r, GuiInputButton& b) {
    PanelTokenizer& t = r.t_;
    b.addressType = int(t.digit());
    switch (b.addressType) {
    case kAddressPlain: {
        b.addressText = r.counted();
        b.address = r.evaluate(b.addressText, 16);
        b.dataText = r.counted();
        b.data = r.evaluate(b.dataText, 16);
        const std::int64_t size = t.number();
        if (!validSize(size)) r.refuse();
        b.size = int(size);
        // The mask is a bare word here, not a counted text, and only its value is kept.
        b.mask = r.evaluate(r.word(), 16);
        break;
    }
    case kAddressAndBit: {
        b.addressText = r.counted();
        b.address = r.evaluate(b.addressText, 16);
        const std::int64_t size = t.number();
        if (!validSize(size)) r.refuse();
        b.size = int(size);
        b.notUse = int(t.digit());
        // With notUse at 1 the data and mask are bare words and their texts are not set; otherwise
        // both are counted expressions whose texts are kept beside the values.
        if (b.notUse == 1) {
            b.data = r.evaluate(r.word(), 16);
            b.mask = r.evaluate(r.word(), 16);
        } else {
            b.dataText = r.counted();
            b.data = r.evaluate(b.dataText, 16);
            b.maskText = r.counted();
            b.mask = r.evaluate(b.maskText, 16);
        }
        break;
    }
    case kAddressBitSymbol: {
        b.bitSymbol = r.counted();
        const auto place = r.evaluator_.bitSymbol(b.bitSymbol);
        if (!place) throw Refused{panel_error::kCurrentError};
        const std::int64_t value = t.digit();
        if (value != 0 && value != 1) r.refuse();
        b.bitValue = int(value);
        // This must come before the shifts below, since shifting a 32-bit value by 32 or more is
        // undefined.
        if (place->bit >= 32) throw Refused{panel_error::kAddressOutOfRange};
        b.address = place->address;
        b.data = std::uint32_t(b.bitValue) << place->bit;
        b.mask = 1u << place->bit;
        // The smallest size that reaches the bit: bit 10 gives size 2, mask 0x400 and, with
        // bitValue 1, data 0x400.
        b.size = place->bit < 8 ? 1 : place->bit < 16 ? 2 : 4;
        break;
    }
    default: break;
    }
}

void readButton(LineReader& r, GuiInputItem& item) {
    PanelTokenizer& t = r.t_;
    const bool header = t.word() == "GIF01";
    // Without a header the word just taken was already part of the rectangle, so reading starts
    // again from the front.
    if (!header) t.restart();
    if (!readRect(t, item.rect)) r.refuse();
    item.kind = int(t.number() & 0xFFFF);
    if (item.kind == kInterruptButton || item.kind == kInputInterruptButton) r.refuse();
    GuiInputButton& b = item.button;
    if (header) {
        switch (item.kind) {
        case kInputButton:
            b.name = r.counted();
            readButtonData(r, b);
            break;
        case kUnsetButton: b.name = r.counted(); break;
        case kInputText: r.text(item.text); break;
        default: r.refuse();
        }
        return;
    }
    // The old layout knows set and unset buttons only.
    if (item.kind != kInputButton && item.kind != kUnsetButton) r.refuse();
    b.name = r.word();
    // A 0 here ends the line's useful part and makes the button an unset one, whichever of the two
    // kinds was given.
    if (t.digit() == 0) {
        item.kind = kUnsetButton;
        return;
    }
    b.addressType = kAddressPlain;
    b.addressText = r.word();
    b.address = r.evaluate(b.addressText, 16);
    b.dataText = r.word();
    b.data = r.evaluate(b.dataText, 16);
    // This layout has no fields for size and mask, so the button writes one whole byte.
    b.size = 1;
    b.mask = 0xFF;
    b.vectorText = r.word();
    b.vector = std::int32_t(r.evaluate(b.vectorText, 10));
    b.iplText = std::string(t.bytes(1));
    b.ipl = std::int32_t(r.evaluate(b.iplText, 10));
}

// Reads the part that labels and LEDs share, then the colours of an LED or the names of a label.
// Both layouts have the same fields in the same order; they differ in whether a text is a bare
// word or is preceded by its length.
void readIndicator(LineReader& r, GuiOutputItem& item, bool oldLayout) {
    PanelTokenizer& t = r.t_;
    GuiIndicator& ind = item.indicator;
    const auto text = [&r, oldLayout] { return oldLayout ? r.word() : r.counted(); };
    ind.set = t.digit() != 0;
    if (!ind.set) return;
    ind.addressText = text();
    ind.address = r.evaluate(ind.addressText, 16);
    ind.mode = t.digit() != 0 ? kModeData : kModeBit;
    if (ind.mode == kModeData) {
        ind.data1Text = text();
        const std::uint32_t data1 = r.evaluate(ind.data1Text, 16);
        ind.data2Text = text();
        const std::uint32_t data2 = r.evaluate(ind.data2Text, 16);
        // Both expressions are evaluated before the range test, so an evaluator error in the
        // second is reported ahead of a first value that is too large.
        if (data1 > 255 || data2 > 255) r.refuse();
        ind.data1 = int(data1);
        ind.data2 = int(data2);
    } else {
        ind.bitText = text();
        const std::uint32_t bit = r.evaluate(ind.bitText, 10);
        if (bit > 7) r.refuse();
        ind.bit = int(bit);
        ind.logic = t.digit() != 0 ? kLogicNegative : kLogicPositive;
    }
    // Anything but a label is an LED here, as readOutput calls this for those two kinds only.
    if (item.kind != kOutputLabel) {
        const auto colour1 = PanelTokenizer::toHex(t.word());
        const auto colour2 = PanelTokenizer::toHex(t.word());
        if (!colour1 || !colour2) r.refuse();
        ind.colour1 = *colour1;
        ind.colour2 = *colour2;
        return;
    }
    // Each name has its own flag; with any digit but 1 no text is read and the name stays as it
    // was.
    if (t.digit() == 1) ind.name1 = text();
    if (t.digit() == 1) ind.name2 = text();
}

void readOutput(LineReader& r, GuiOutputItem& item) {
    PanelTokenizer& t = r.t_;
    const std::string_view header = t.word();
    if (header != "GOF01" && header != "GOF") r.refuse();
    const bool oldLayout = header == "GOF";
    if (!readRect(t, item.rect)) r.refuse();
    item.kind = int(t.number() & 0xFFFF);
    switch (item.kind) {
    case kOutputLabel:
    case kOutputLed: readIndicator(r, item, oldLayout); break;
    case kOutputText:
        // The old layout had no texts.
        if (oldLayout) r.refuse();
        r.text(item.text);
        break;
    default: r.refuse();
    }
}

// Works in two phases: up to the first refusal lines become items, and from then on they are only
// stored, without asking the evaluator again.
template <class Item, class ReadOne>
PanelReadResult<Item> readAll(std::istream& in, std::int32_t formatError, ReadOne readOne) {
    PanelReadResult<Item> result;
    std::string raw;
    std::size_t number = 0;
    bool cut = false;
    while (readRawLine(in, raw, cut)) {
        if (cut) {
            // Kept cut, the line would go back to the file shorter than it was.
            PanelReadResult<Item> refused;
            refused.error = formatError;
            refused.errorLine = result.error ? number + result.unread.size() : number + 1;
            refused.tooLong = true;
            return refused;
        }
        if (result.error) {
            result.unread.push_back(std::move(raw));
            continue;
        }
        ++number;
        // A new item for each line, since a refused read can leave one half filled.
        Item item;
        const std::string_view line = content(raw);
        // A line over kMaxPanelLine is refused without being parsed, yet it is still stored below,
        // because it was not cut.
        const Error error = line.size() > kMaxPanelLine ? Error(formatError) : readOne(line, item);
        // This asks whether an error is present, not whether it is nonzero: kCurrentError is 0 and
        // still stops the reading.
        if (error) {
            result.error = error;
            result.errorLine = number;
            result.unread.push_back(std::move(raw));
            continue;
        }
        result.items.push_back(std::move(item));
    }
    return result;
}

}  // namespace

// On a refusal the item keeps whatever was read before the failure, so the caller has to discard
// it.
std::optional<std::int32_t> PanelFileReader::buttonLine(std::string_view line, GuiInputItem& item) {
    PanelTokenizer t(line);
    LineReader r(t, evaluator_, panel_error::kIllegalButtonFile);
    try {
        readButton(r, item);
    } catch (const Refused& refused) {
        return refused.number;
    }
    return std::nullopt;
}

std::optional<std::int32_t> PanelFileReader::outputLine(std::string_view line, GuiOutputItem& item) {
    PanelTokenizer t(line);
    LineReader r(t, evaluator_, panel_error::kIllegalOutputFile);
    try {
        readOutput(r, item);
    } catch (const Refused& refused) {
        return refused.number;
    }
    return std::nullopt;
}

PanelReadResult<GuiInputItem> PanelFileReader::readButtons(std::istream& in) {
    return readAll<GuiInputItem>(in, panel_error::kIllegalButtonFile,
                                 [this](std::string_view line, GuiInputItem& item) { return buttonLine(line, item); });
}

PanelReadResult<GuiOutputItem> PanelFileReader::readOutputs(std::istream& in) {
    return readAll<GuiOutputItem>(in, panel_error::kIllegalOutputFile,
                                  [this](std::string_view line, GuiOutputItem& item) { return outputLine(line, item); });
}

}  // namespace qel::guiio
