/*
 * Takes panels through the text file format and back: items are written one to a line, read again
 * and compared with what went in. Other tests feed hand-written lines to the reader, covering
 * older layouts, malformed lines and lines of extreme length. The writer is given items newest
 * first and writes the oldest first, which is also the order in which the reader returns them.
 * Texts are stored behind their length, so blanks inside them survive, and address and data texts
 * are evaluated again on reading.
 */
#include "addins/guiio/model/panel_file_reader.h"
#include "addins/guiio/model/panel_file_writer.h"

#include "number_evaluator.h"

#include <gtest/gtest.h>

#include <sstream>

namespace qel::guiio {
namespace {

GuiInputItem button(PanelRect rect, int kind, GuiInputButton b) {
    GuiInputItem item;
    item.rect = rect;
    item.kind = kind;
    item.button = std::move(b);
    return item;
}

// Builds one panel that covers the stored forms of an input item: plain, nameless, unset, masked
// with and without texts, bit symbol, and text. The numeric fields must agree with what the
// evaluator gives for the texts, because the reader works them out afresh and the whole button is
// compared.
std::vector<GuiInputItem> inputPanel() {
    std::vector<GuiInputItem> oldestFirst;
    GuiInputButton start;
    start.name = "Start  motor ";  // blanks inside and at the end
    start.addressText = "counter";
    start.address = 0x4100;
    start.dataText = "1 + 2";
    start.data = 3;
    start.size = 2;
    start.mask = 0xFFFF;
    oldestFirst.push_back(button({10, 10, 90, 40}, kInputButton, start));
    GuiInputButton blank = start;
    blank.name = "";
    blank.dataText = "ff";
    blank.data = 0xFF;
    blank.size = 1;
    blank.mask = 0xFF;
    oldestFirst.push_back(button({10, 50, 90, 80}, kInputButton, blank));
    oldestFirst.push_back(button({100, 10, 180, 40}, kUnsetButton, GuiInputButton{}));
    GuiInputButton bits;
    bits.addressType = kAddressAndBit;
    bits.name = "bits";
    bits.addressText = "4200";
    bits.address = 0x4200;
    bits.size = 1;
    // With notUse set this item has no data or mask text, just the numbers 8 and C. The next item
    // clears it and reaches the same numbers through texts.
    bits.notUse = 1;
    bits.data = 0x08;
    bits.mask = 0x0C;
    oldestFirst.push_back(button({100, 50, 180, 80}, kInputButton, bits));
    GuiInputButton masked = bits;
    masked.notUse = 0;
    masked.dataText = "8";
    masked.maskText = "flags - 41f4";  // evaluates to 0xC
    masked.mask = 0x0C;
    oldestFirst.push_back(button({100, 90, 180, 120}, kInputButton, masked));
    GuiInputButton symbol;
    symbol.addressType = kAddressBitSymbol;
    // The label is itself a bit name known to the evaluator (bit 3 at 4200). A reader that looked
    // up the label instead of bitSymbol would therefore give a different address and mask.
    symbol.name = "ready";
    symbol.bitSymbol = "wide";
    symbol.bitValue = 1;
    symbol.address = 0x4202;
    // The evaluator places "wide" at bit 12 of 4202. Data and mask are thus 1000 hex, and the size
    // must be 2 because bit 12 does not fit in one byte.
    symbol.data = 1u << 12;
    symbol.mask = 1u << 12;
    symbol.size = 2;
    oldestFirst.push_back(button({200, 10, 280, 40}, kInputButton, symbol));
    GuiInputItem text;
    text.rect = {200, 50, 400, 90};
    text.kind = kInputText;
    text.text.text = "Motor  control";
    text.text.font.face = "DejaVu Sans Mono";
    text.text.font.height = -16;
    text.text.font.width = 7;
    text.text.font.weight = 700;
    // A value other than 0 or 1, so that a reader or writer reducing the field to a yes or no
    // would fail the comparison.
    text.text.font.italic = 255;
    text.text.pointSize = 12;
    text.text.textColour = 0x0000FF;
    text.text.backColour = 0xFFFFFF;
    oldestFirst.push_back(text);
    return oldestFirst;
}

// Turns a list built oldest first into the order the writer takes. Without it the file would come
// out reversed and the comparison by index would fail.
template <class Item>
std::vector<Item> newestFirst(std::vector<Item> items) {
    return {items.rbegin(), items.rend()};
}

// Answers the two expressions used in inputPanel, which the base class cannot compute as it reads
// a single number or name. The second is 4200 - 41F4 = C. Other texts go on to the base class.
class NumberEvaluatorWithMask : public test::NumberEvaluator {
public:
    std::optional<std::uint32_t> evaluate(const std::string& text, int radix) override {
        if (text == "1 + 2") return 3;
        if (text == "flags - 41f4") return 0xC;
        return NumberEvaluator::evaluate(text, radix);
    }
};

TEST(PanelFiles, AnInputPanelReadsBackAsItWasWritten) {
    const auto panel = inputPanel();
    const std::string file = PanelFileWriter::buttons(newestFirst(panel));
    NumberEvaluatorWithMask evaluator;
    std::istringstream in(file);
    const auto read = PanelFileReader(evaluator).readButtons(in);
    // The error is dereferenced just when the assertion fails, since the streamed message is not
    // evaluated otherwise.
    ASSERT_TRUE(read.complete()) << file << "error " << *read.error << " at " << read.errorLine;
    // Has to be an ASSERT: the loop below indexes both lists by the size of one.
    ASSERT_EQ(read.items.size(), panel.size());
    for (std::size_t i = 0; i < panel.size(); ++i) {
        EXPECT_EQ(read.items[i].rect, panel[i].rect) << i;
        EXPECT_EQ(read.items[i].kind, panel[i].kind) << i;
        if (panel[i].isText()) {
            EXPECT_EQ(read.items[i].text, panel[i].text);
        } else if (panel[i].kind == kUnsetButton) {
            // The line of an unset button ends after its name, so the name is what can be compared
            // beyond rectangle and kind.
            EXPECT_EQ(read.items[i].button.name, panel[i].button.name);
        } else {
            EXPECT_EQ(read.items[i].button, panel[i].button) << i;
        }
    }
    // The exact form of two lines: a name of length 0 is "0" and its blank.
    std::istringstream lines(file);
    std::string first, second;
    std::getline(lines, first);
    std::getline(lines, second);
    // The rectangle is stored as left, right, top, bottom. Then come kind 0 and a name of 13
    // characters, whose own final blank is followed by the separating one. Address type 0,
    // "counter" behind its length 7 and "1 + 2" behind its length 5 follow, and last the size 2
    // and the mask in hex.
    EXPECT_EQ(first, "GIF01 10 90 10 40 0 13 Start  motor  0 7 counter 5 1 + 2 2 ffff");
    EXPECT_EQ(second, "GIF01 10 90 50 80 0 0  0 7 counter 2 ff 1 ff");
}

TEST(PanelFiles, TextFieldsThatAreNotStoredComeBackAsDefaults) {
    GuiInputItem text;
    text.rect = {10, 10, 50, 40};
    text.kind = kInputText;
    text.text.font.underline = 1;
    text.text.font.strikeOut = 1;
    text.text.font.charSet = 128;
    text.text.font.face = std::string(40, 'F');
    test::NumberEvaluator evaluator;
    GuiInputItem read;
    // buttonLine returns an error or nothing, so false means that the line was read.
    ASSERT_FALSE(PanelFileReader(evaluator).buttonLine(PanelFileWriter::buttonLine(text), read));
    EXPECT_EQ(read.text.font.underline, 0);
    EXPECT_EQ(read.text.font.strikeOut, 0);
    // The character set comes back as 1, neither the 128 that was set nor 0 like the two flags
    // above.
    EXPECT_EQ(read.text.font.charSet, 1);
    EXPECT_EQ(read.text.font.face, std::string(31, 'F'));  // the record holds 31 bytes
}

// Builds the output counterpart: a label watching a bit, the same label without names, a lamp
// watching data, an unset lamp and a text. As before, the numbers must agree with their texts
// under the evaluator.
std::vector<GuiOutputItem> outputPanel() {
    std::vector<GuiOutputItem> oldestFirst;
    GuiOutputItem label;
    label.rect = {10, 10, 90, 40};
    label.kind = kOutputLabel;
    GuiIndicator& l = label.indicator;
    l.set = true;
    l.addressText = "counter";
    l.address = 0x4100;
    l.mode = kModeBit;
    l.bitText = "3";
    l.bit = 3;
    l.logic = kLogicNegative;
    l.name1 = "Motor on";
    l.name2 = "Motor  off";
    oldestFirst.push_back(label);
    GuiOutputItem unnamed = label;
    unnamed.rect = {10, 50, 90, 80};
    // Empty names have to come back as empty, so their lengths are written as 0 instead of being
    // left out.
    unnamed.indicator.name1.clear();
    unnamed.indicator.name2.clear();
    oldestFirst.push_back(unnamed);
    GuiOutputItem led;
    led.rect = {100, 10, 130, 40};
    led.kind = kOutputLed;
    GuiIndicator& d = led.indicator;
    d.set = true;
    d.addressText = "4101";
    d.address = 0x4101;
    d.mode = kModeData;
    d.data1Text = "a5";
    d.data1 = 0xA5;
    d.data2Text = "0";
    d.data2 = 0;
    d.colour1 = 0x0000FF;
    d.colour2 = 0x00FF00;
    oldestFirst.push_back(led);
    GuiOutputItem unset;
    unset.rect = {140, 10, 170, 40};
    unset.kind = kOutputLed;
    oldestFirst.push_back(unset);
    GuiOutputItem text;
    text.rect = {200, 10, 300, 40};
    text.kind = kOutputText;
    text.text.text = "Status";
    oldestFirst.push_back(text);
    return oldestFirst;
}

TEST(PanelFiles, AnOutputPanelReadsBackAsItWasWritten) {
    const auto panel = outputPanel();
    const std::string file = PanelFileWriter::outputs(newestFirst(panel));
    test::NumberEvaluator evaluator;
    std::istringstream in(file);
    const auto read = PanelFileReader(evaluator).readOutputs(in);
    ASSERT_TRUE(read.complete()) << file;
    ASSERT_EQ(read.items.size(), panel.size());
    for (std::size_t i = 0; i < panel.size(); ++i) {
        EXPECT_EQ(read.items[i].rect, panel[i].rect) << i;
        EXPECT_EQ(read.items[i].kind, panel[i].kind) << i;
        EXPECT_EQ(read.items[i].indicator, panel[i].indicator) << i;
        EXPECT_EQ(read.items[i].text, panel[i].text) << i;
    }
    std::istringstream lines(file);
    std::vector<std::string> text;
    for (std::string line; std::getline(lines, line);) text.push_back(line);
    // After the rectangle: kind 0, set 1, the address text behind its length, mode 0, the bit text
    // "3" behind its length 1, logic 1 for negative, and the two name lengths of 0.
    EXPECT_EQ(text[1], "GOF01 10 90 50 80 0 1 7 counter 0 1 3 1 0 0 ");
    // Mode 1 puts two data texts in place of the bit, "a5" with length 2 and "0" with length 1.
    // The colours follow in hex, with no logic field or names between.
    EXPECT_EQ(text[2], "GOF01 100 130 10 40 1 1 4 4101 1 2 a5 1 0 ff ff00 ");
    // The 0 after the kind says that nothing is set, and the line ends there.
    EXPECT_EQ(text[3], "GOF01 140 170 10 40 1 0 ");
}

TEST(PanelFiles, OldLayoutsAreStillRead) {
    test::NumberEvaluator evaluator;
    // This layout has no tag and no text lengths, so blanks separate the fields. After the name
    // come 1, the address, the data, the vector and the priority level. Size and mask are not in
    // the line, and the reader has to supply 1 and FF. The 0 after "Off" ends the second line.
    std::istringstream buttons("10 60 10 40 0 Go 1 400 5 3 1\n10 60 50 80 3 Off 0\n");
    const auto inputs = PanelFileReader(evaluator).readButtons(buttons);
    ASSERT_TRUE(inputs.complete());
    ASSERT_EQ(inputs.items.size(), 2u);
    const GuiInputButton& go = inputs.items[0].button;
    EXPECT_EQ(inputs.items[0].kind, kInputButton);
    EXPECT_EQ(go.name, "Go");
    EXPECT_EQ(go.address, 0x400u);
    EXPECT_EQ(go.data, 5u);
    EXPECT_EQ(go.size, 1);
    EXPECT_EQ(go.mask, 0xFFu);
    EXPECT_EQ(go.vector, 3);
    EXPECT_EQ(go.ipl, 1);
    EXPECT_EQ(inputs.items[1].kind, kUnsetButton);

    // The older output lines carry the tag GOF without a version and no text lengths either. Bit 3
    // and logic 1 stand directly after the mode, and each label name has a 1 before it.
    std::istringstream outputs("GOF 10 60 10 40 0 1 counter 0 3 1 1 On 1 Off\nGOF 70 90 10 40 1 1 4101 1 a5 0 ff ff00\n");
    const auto read = PanelFileReader(evaluator).readOutputs(outputs);
    ASSERT_TRUE(read.complete());
    ASSERT_EQ(read.items.size(), 2u);
    const GuiIndicator& label = read.items[0].indicator;
    EXPECT_EQ(label.address, 0x4100u);
    EXPECT_EQ(label.bit, 3);
    EXPECT_EQ(label.logic, kLogicNegative);
    EXPECT_EQ(label.name1, "On");
    EXPECT_EQ(label.name2, "Off");
    EXPECT_EQ(read.items[1].indicator.data1, 0xA5);
    EXPECT_EQ(read.items[1].indicator.colour2, 0xFF00u);
}

// Lines that read must read back the same after a save: a text that ends
// the line in a carriage return would lose it to the line end.
TEST(PanelFiles, EveryLineThatReadsReadsBackAfterASave) {
    // Kept as raw text because the writer might not produce such lines itself; what matters is
    // that a save loses nothing the first reading accepted.
    const std::string lines[] = {
        " 4  3  \r\r",                            // old layout: an unset button named "\r"
        "GIF01 10 60 10 40 3 2 \r\r ",             // a name of two carriage returns
        "GIF01 10 60 10 40 3 3 a\r\r ",
        "GIF01 10 60 10 40 4 1 \r 0  0 0 0 0 0 0 0",  // a text item
    };
    for (const std::string& line : lines) {
        SCOPED_TRACE(::testing::PrintToString(line));
        test::NumberEvaluator evaluator;
        std::istringstream in(line + "\n");
        const auto first = PanelFileReader(evaluator).readButtons(in);
        ASSERT_TRUE(first.complete());
        ASSERT_EQ(first.items.size(), 1u);
        std::istringstream saved(PanelFileWriter::buttons(first.items));
        const auto again = PanelFileReader(evaluator).readButtons(saved);
        ASSERT_TRUE(again.complete()) << ::testing::PrintToString(PanelFileWriter::buttons(first.items));
        ASSERT_EQ(again.items.size(), 1u);
        // The second reading is compared with the first, not with the source line. The first may
        // rightly take a final carriage return as part of the line end: of the two in the first
        // line, one is left as the name.
        EXPECT_EQ(again.items[0].button.name, first.items[0].button.name);
        EXPECT_EQ(again.items[0].text.text, first.items[0].text.text);
        EXPECT_EQ(again.items[0].kind, first.items[0].kind);
    }
    // Output panels follow the same rule, here starting from an item whose text ends in a carriage
    // return.
    GuiOutputItem label;
    label.rect = {10, 10, 60, 40};
    label.kind = kOutputText;
    label.text.text = "x\r";
    test::NumberEvaluator evaluator;
    std::istringstream out(PanelFileWriter::outputs({label}));
    const auto read = PanelFileReader(evaluator).readOutputs(out);
    ASSERT_TRUE(read.complete());
    EXPECT_EQ(read.items.at(0).text.text, "x\r");
}

// What a reading stops at is given back as it stood: the refused line and
// all after it, line ends (but the newline) and over-long lines included.
// A line longer than the reader keeps refuses the file whole, so that no
// rewrite gives it back cut.
TEST(PanelFiles, TheLinesAReadingDidNotReachAreGivenBackWhole) {
    const std::string good = "GIF01 10 60 10 40 3 6 Button";
    // The stated length agrees with the text, so the line is refused for its size and not for a
    // wrong count. It is still short enough to be given back whole.
    const std::string longLine = "GIF01 10 60 10 40 3 70000 " + std::string(70000, 'x');
    // One character more than the reader keeps, the smallest length that makes it refuse the file.
    const std::string beyondKept(kMaxKeptPanelLine + 1, 'x');
    struct Case {
        const char* what;
        std::string text;
        std::size_t items;
        // Lines stand here without their newline but with any carriage return, and an empty line
        // counts as one: the text ending in two newlines gives a last entry of "".
        std::vector<std::string> unread;
        std::size_t refusedAt;  // 0: not refused whole
    } cases[] = {
        {"whole file read", good + "\n" + good + "\n", 2, {}, 0},
        {"a bad line and two after it", good + "\nGIF01 10 10 10 40 3 6 Button\r\n" + good + "\n\n", 1,
         {"GIF01 10 10 10 40 3 6 Button\r", good, ""}, 0},
        {"an over-long line kept whole", good + "\n" + longLine + "\n" + good, 1, {longLine, good}, 0},
        {"a line longer than is kept", good + "\n" + beyondKept + "\n" + good + "\n", 0, {}, 2},
        {"such a line after a refused one", good + "\n" + longLine + "\n" + good + "\n" + beyondKept, 0, {}, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::NumberEvaluator evaluator;
        std::istringstream in(c.text);
        const auto read = PanelFileReader(evaluator).readButtons(in);
        // A file refused whole returns no items, not even the good line read before the trouble.
        // Saving a partial list over it would lose the rest.
        EXPECT_EQ(read.items.size(), c.items);
        EXPECT_EQ(read.unread, c.unread);
        EXPECT_EQ(read.tooLong, c.refusedAt != 0);
        if (c.refusedAt) {
            EXPECT_EQ(read.errorLine, c.refusedAt);
        }
    }
}

// A bad line between two good ones: the first item stays, reading stops.
TEST(PanelFiles, AMalformedLineStopsTheReadingWithItsError) {
    const std::string good = "GIF01 10 60 10 40 3 6 Button\n";
    const std::string longLine = "GIF01 10 60 10 40 3 70000 " + std::string(70000, 'x');
    struct Case {
        std::string line;
        // 0 is an error too: it stands for a failure whose message the evaluator or look-up
        // already holds. A reading without trouble has no error value at all, so the two must not
        // be confused.
        std::int32_t error;
    } cases[] = {
        {"GIF01 10 10 10 40 3 6 Button", 10601},           // zero width
        {"GIF01 10 60 40 40 3 6 Button", 10601},           // zero height
        {"GIF01 10 60 10 40 1 6 Button", 10601},           // interrupt buttons are reserved
        {"GIF01 10 60 10 40 2 6 Button", 10601},
        {"GIF01 10 60 10 40 7 6 Button", 10601},
        {"GIF01 10 3010 10 40 3 6 Button", 10601},         // beyond the canvas
        {"GIF01 -10 60 10 40 3 6 Button", 10601},
        {"GIF01 10 60 10 40 3 -1 Button", 10601},          // a negative length
        {"GIF01 10 60 10 40 3 99 Button", 10601},          // longer than the line
        {"GIF01 10 60 10 40 0 1 B 0 3 400 1 5 3 ff", 10601},  // size 3
        {"GIF01 10 60 10 40 0 1 B 2 5 ready 2", 10601},    // a bit value of 2
        {"GIF01 10 60 10 40 0 1 B 2 5 nosym 1", 0},        // the look-up's own error
        {"GIF01 10 60 10 40 0 1 B 2 3 far 1", 6601},       // bit 33
        {"GIF01 10 60 10 40 0 1 B 0 2 zz 1 5 1 ff", 0},    // the evaluator's error
        {"10 60 10 40 4 Text 1 400 5 3 1", 10601},         // old layout without a button
        {longLine, 10601},
    };
    for (const Case& c : cases) {
        test::NumberEvaluator evaluator;
        // The good line after the bad one is needed: a count of one item then proves that reading
        // stopped, and did not merely skip the bad line.
        std::istringstream in(good + c.line + "\n" + good);
        const auto read = PanelFileReader(evaluator).readButtons(in);
        ASSERT_FALSE(read.complete()) << c.line.substr(0, 60);
        EXPECT_EQ(*read.error, c.error) << c.line.substr(0, 60);
        EXPECT_EQ(read.errorLine, 2u);
        EXPECT_EQ(read.items.size(), 1u);
    }
    // An output file reports its malformed lines as 10800 where an input file uses 10601. The tag
    // is checked as well, so a GIF01 line is refused here even though its fields would fit.
    const std::string goodOut = "GOF01 10 60 10 40 0 0 \n";
    const Case outputCases[] = {
        {"XYZ01 10 60 10 40 0 0 ", 10800},
        {"GIF01 10 60 10 40 0 0 ", 10800},
        {"GOF01 10 60 40 40 0 0 ", 10800},
        {"GOF01 10 60 10 40 5 0 ", 10800},
        {"GOF01 10 60 10 40 0 1 4 4100 0 1 8 0 0 0 ", 10800},     // bit 8
        {"GOF01 10 60 10 40 1 1 4 4100 1 3 100 1 0 ff ff ", 10800},  // data 256
        {"GOF01 10 60 10 40 0 1 2 zz 0 1 3 0 0 0 ", 0},
        {"GOF 10 60 10 40 2 0", 10800},  // the old layout had no texts
    };
    for (const Case& c : outputCases) {
        test::NumberEvaluator evaluator;
        // The bad line again stands between two good ones, so one item must remain.
        std::istringstream in(goodOut + c.line + "\n" + goodOut);
        const auto read = PanelFileReader(evaluator).readOutputs(in);
        ASSERT_FALSE(read.complete()) << c.line;
        EXPECT_EQ(*read.error, c.error) << c.line;
        EXPECT_EQ(read.items.size(), 1u);
    }
}

}  // namespace
}  // namespace qel::guiio
