// The register definition file: which lines make registers and bit fields,
// which make the file fail, the display mode the names leave, and the file
// shipped for the simulated board.
#include "host/datawin/register/register_definition_file.h"
#include "platform/system/temporary_files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace qel::host::test {
namespace {

// Feeds definitions as text to ReadRegisterDefinition, and real files to
// ReadRegisterDefinitionFile, then compares the result, the errors and the registers. read()
// gathers the three into a Read, while names() and fields() flatten registers and bit fields into
// one string for comparison. A bad register line makes the result 0; a bad bit field line is
// skipped and reported with the result still 1. Errors arrive through DialogErrors: as a bare
// number when only show is set, as number and text when showDetail is set too.
struct Read {
    int result = 0;
    RegisterDefinition definition;
    std::vector<int> errors;
};

Read read(const std::string& text) {
    Read out;
    DialogErrors errors;
    errors.show = [&out](int number) { out.errors.push_back(number); };
    std::istringstream in(text);
    out.result = ReadRegisterDefinition(in, out.definition, errors);
    return out;
}

// Writes each register as name:number/digits and a letter for its class, P standing for those that
// are neither flag nor bank registers. R0:8/41 is thus number 8, 4 digits, class 1, not 41 digits.
std::string names(const RegisterDefinition& definition) {
    std::string text;
    for (const auto& reg : definition.registers) {
        const char kind = dynamic_cast<const CFlagReg*>(reg.get())    ? 'F'
                          : dynamic_cast<const CBank0Reg*>(reg.get()) ? '0'
                          : dynamic_cast<const CBank1Reg*>(reg.get()) ? '1'
                                                                      : 'P';
        text += reg->Name() + ":" + std::to_string(reg->Number()) + "/" + std::to_string(reg->Digits()) + kind + " ";
    }
    return text;
}

struct RegisterCase {
    const char* what;
    const char* lines;      // after "[Register]"
    // When this is 0, the two fields below are not compared.
    int result;
    const char* registers;  // as names() writes them
    int mode;
};

// The items are number, digits and kind: kind 0 gives P, 1 and 2 the bank classes, 3 a flag
// register, and 7 is passed over without an error. A digit count of 8 is taken; 9, -1 and one too
// long for an integer are bad. After the kind, a comma may be followed by blanks but not by
// another item, whereas text after a blank is ignored.
TEST(RegisterDefinitionFile, RegisterLines) {
    // The mode stays 6 when no line decides it. A bank register makes it 0, R15 makes it 2, and
    // DPR3 or dp3 makes it 4, which a bank register further down does not change.
    const RegisterCase cases[] = {
        {"the example", "R0 = 0, 4, 1\nR0 = 8, 4, 2\nPC = 19, 6, 0\nFLG = 18, 4, 3\n", 1,
         "R0:0/40 R0:8/41 PC:19/6P FLG:18/4F ", 0},
        {"a fourth item after a comma", "PC = 19, 6, 0, x\n", 0, "", 6},
        {"a fourth item after a blank", "PC = 19, 6, 0 x\n", 1, "PC:19/6P ", 6},
        {"a bare comma at the end", "PC = 19, 6, 0,\n", 1, "PC:19/6P ", 6},
        {"a comma and blanks at the end", "PC = 19, 6, 0,  \t\n", 1, "PC:19/6P ", 6},
        {"kind 7 adds nothing", "X = 1, 4, 7\nPC = 19, 6, 0\n", 1, "PC:19/6P ", 6},
        {"two numbers", "PC = 19, 6\n", 0, "", 6},
        {"a blank before a comma", "PC = 19 , 6, 0\n", 0, "", 6},
        {"no blanks, leading separators", ",=PC=19,6,0\n", 1, "PC:19/6P ", 6},
        {"a tab after the name", "PC\t19, 6, 0\n", 1, "PC:19/6P ", 6},
        {"comments and empty lines", "; PC\n\nPC = 19, 6, 0\n", 1, "PC:19/6P ", 6},
        {"eight digits", "W = 1, 8, 0\n", 1, "W:1/8P ", 6},
        {"nine digits", "W = 1, 9, 0\n", 0, "", 6},
        {"a negative digit count", "W = 1, -1, 0\n", 0, "", 6},
        {"a huge digit count", "W = 1, 99999999999999999999999, 0\n", 0, "", 6},
        {"the next section ends the list", "PC = 19, 6, 0\n[Other]\nX = 1, 4, 0\n", 1, "PC:19/6P ", 6},
        {"R15 gives mode 2", "R14 = 14, 4, 0\nR15 = 15, 4, 0\n", 1, "R14:14/4P R15:15/4P ", 2},
        {"DPR3 gives mode 4", "DPR3 = 3, 4, 0\n", 1, "DPR3:3/4P ", 4},
        {"dp3 in small letters too", "dp3 = 3, 4, 0\n", 1, "dp3:3/4P ", 4},
        {"bank registers after DPR3 keep 4", "DPR3 = 3, 4, 0\nR0 = 0, 4, 1\n", 1, "DPR3:3/4P R0:0/40 ", 4},
        {"a bank register first gives 0", "R0 = 0, 4, 2\n", 1, "R0:0/41 ", 0},
        {"CR LF line ends", "PC = 19, 6, 0\r\nSB = 7, 6, 0\r\n", 1, "PC:19/6P SB:7/6P ", 6},
    };
    for (const RegisterCase& c : cases) {
        SCOPED_TRACE(c.what);
        const Read r = read(std::string("[Register]\n") + c.lines);
        EXPECT_EQ(r.result, c.result);
        // A failed file gives exactly one message and a good one none, so a success with a stray
        // report fails here too.
        EXPECT_EQ(r.errors, c.result ? std::vector<int>{} : std::vector<int>{kRegisterFileBadLine});
        if (!c.result) continue;
        EXPECT_EQ(names(r.definition), c.registers);
        EXPECT_EQ(r.definition.mode, c.mode);
    }
}

TEST(RegisterDefinitionFile, TheSectionIsFoundWholeLineAndCaseInsensitive) {
    EXPECT_EQ(read("; [Register]\n[REGISTER]\nPC = 19, 6, 0\n").result, 1);
    // The blank after the bracket keeps the heading from matching, and a file without the section
    // reports the same number as a bad line.
    const Read missing = read("[Register] \nPC = 19, 6, 0\n");
    EXPECT_EQ(missing.result, 0);
    EXPECT_EQ(missing.errors, std::vector<int>{kRegisterFileBadLine});
    EXPECT_EQ(read("").errors, std::vector<int>{kRegisterFileBadLine});
}

// Writes each bit field as name@position, an x and the width, with M after a CFlagForMode:
// IPL@12x3 is three bits from bit 12. The x is no hex prefix.
std::string fields(const CFlagReg& flags) {
    std::string text;
    for (int i = 0; i < flags.FieldCount(); ++i) {
        const CFlagData& field = flags.Field(i);
        text += field.Name() + "@" + std::to_string(field.Position()) + "x" + std::to_string(field.Width()) +
                (dynamic_cast<const CFlagForMode*>(&field) ? "M" : "") + " ";
    }
    return text;
}

TEST(RegisterDefinitionFile, BitFieldLines) {
    // A third item of 1 makes B a mode field, and 9 leaves X out. A width of 32 is taken, 33 and
    // -1 are not, while position 40 is accepted for FAR.
    const Read r = read(
        "[Register]\nFLG = 18, 4, 3\nF2 = 21, 4, 3\nF3 = 22, 4, 3\n"
        "[flg]\nC = 0, 1, 0\nB = 4, 1, 1\nX = 5, 1, 9\nBAD = 1, 2\nIPL = 12, 3, 0\n"
        "WIDE = 0, 33, 0\nALL = 0, 32, 0\nNEG = 0, -1, 0\nFAR = 40, 1, 0\n"
        "[F3]\nQ = 0, 1, 0\n");
    ASSERT_EQ(r.result, 1);
    ASSERT_EQ(r.definition.flagRegisters.size(), 3u);
    EXPECT_EQ(fields(*r.definition.flagRegisters[0]), "C@0x1 B@4x1M IPL@12x3 ALL@0x32 FAR@40x1 ");
    // F2 has no section: F3's is not read either.
    EXPECT_EQ(fields(*r.definition.flagRegisters[1]), "");
    EXPECT_EQ(fields(*r.definition.flagRegisters[2]), "");
    // The bad field lines are skipped and shown together, once.
    EXPECT_EQ(r.errors, std::vector<int>{kRegisterFileBadLine});
}

// However many lines are bad and however many flag registers read them, the
// file gives one message naming it, its first bad lines and their count.
TEST(RegisterDefinitionFile, ABadFileGivesOneMessageNamingItsLines) {
    std::string manyFlags;
    for (int i = 0; i < 2000; ++i) manyFlags += "FLG = 18, 4, 3\n";
    std::string manyBad;
    for (int i = 0; i < 2000; ++i) manyBad += "BAD = 1\n";
    struct Case {
        const char* what;
        std::string text;
        int result;
        std::string detail;
    };
    const Case cases[] = {
        {"one bad field line", "[Register]\nFLG = 18, 4, 3\n[FLG]\nC = 0, 1, 0\nBAD = 1, 2\n", 1, "x.rdf: line 5"},
        {"a bad register line", "[Register]\nPC = 19, 6, 0\nPC = 19\n", 0, "x.rdf: line 3"},
        {"no register section", "PC = 19, 6, 0\n", 0, "x.rdf: no [Register] section"},
        {"thousands of flag registers over thousands of bad lines",
         "[Register]\n" + manyFlags + "[FLG]\n" + manyBad, 1,
         "x.rdf: lines 2003, 2004, 2005, 2006, 2007 and 1995 more (2000 in all)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> shown;
        DialogErrors errors;
        // A call to show would record a bare number, so the comparison below also catches a
        // message sent without its detail.
        errors.show = [&shown](int number) { shown.push_back(std::to_string(number)); };
        errors.showDetail = [&shown](int number, const std::string& detail) {
            shown.push_back(std::to_string(number) + " " + detail);
        };
        RegisterDefinition definition;
        std::istringstream in(c.text);
        EXPECT_EQ(ReadRegisterDefinition(in, definition, errors, "x.rdf"), c.result);
        EXPECT_EQ(shown, std::vector<std::string>{"802 " + c.detail});
    }
}

TEST(RegisterDefinitionFile, LinesOfAnyLength) {
    // The name has the greatest length allowed, so only the tail decides: after a comma it is a
    // fourth item and fails, after a blank it is ignored, even at 100000 characters.
    const std::string name(kMaxRegisterNameLength, 'N');
    const Read r = read("[Register]\n" + name + " = 1, 4, 0, " + std::string(100000, 'x') + "\n");
    EXPECT_EQ(r.result, 0);
    const Read ok = read("[Register]\n" + name + " = 1, 4, 0 " + std::string(100000, 'x') + "\n");
    ASSERT_EQ(ok.result, 1);
    EXPECT_EQ(ok.definition.registers.at(0)->Name(), name);
}

// A longer name makes a bad line: a register's fails the file, a bit field's
// is skipped, so a flag register's picture keeps to its fields' bound.
TEST(RegisterDefinitionFile, NamesLongerThanTheBoundAreBadLines) {
    const std::string longest(kMaxRegisterNameLength, 'N');
    const std::string longer(kMaxRegisterNameLength + 1, 'L');
    const std::string huge(700, 'H');
    const std::string flagRegister = "[Register]\nFLG = 18, 4, 3\n[FLG]\n";
    struct Case {
        const char* what;
        std::string text;
        int result;
        // Kept apart from result, because a bad field line is reported while the file is still
        // accepted.
        bool badLine;
        std::string registers;  // as names() writes them
        std::string picture;    // of the flag register, all bits set
    };
    // In the mixed field case, bits 0 and 3 have accepted names and bits 1 and 2 refused ones, so
    // the picture is the longest name followed by C.
    const Case cases[] = {
        {"a register name at the bound", "[Register]\n" + longest + " = 1, 4, 0\n", 1, false, longest + ":1/4P ", ""},
        {"a register name past it", "[Register]\n" + longer + " = 1, 4, 0\n", 0, true, "", ""},
        {"a 100000-character register name", "[Register]\n" + std::string(100000, 'N') + " = 1, 4, 0\n", 0, true, "",
         ""},
        {"field names at the bound, past it and far past it",
         flagRegister + longest + " = 0, 1, 0\n" + longer + " = 1, 1, 0\n" + huge + " = 2, 1, 0\nC = 3, 1, 0\n", 1,
         true, "FLG:18/4F ", longest + "C"},
        {"two 700-character field names", flagRegister + huge + " = 0, 1, 0\n" + huge + " = 1, 1, 0\n", 1, true,
         "FLG:18/4F ", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Read r = read(c.text);
        EXPECT_EQ(r.result, c.result);
        EXPECT_EQ(r.errors, c.badLine ? std::vector<int>{kRegisterFileBadLine} : std::vector<int>{});
        if (!c.result) continue;
        EXPECT_EQ(names(r.definition), c.registers);
        for (CFlagReg* flags : r.definition.flagRegisters) {
            // With all bits set, the text shows the name of each field that was kept. Cases
            // without a flag register never get here.
            flags->SetValue(0xFFFFFFFFu);
            EXPECT_EQ(flags->GetValueText(), c.picture);
        }
    }
}

TEST(RegisterDefinitionFile, PathAndMissingFile) {
    // An empty second argument falls back to the third for the file's name.
    EXPECT_EQ(RegisterDefinitionFile("/opt/q/bin", "", "qelvar"), "/opt/q/bin/qelvar.rdf");
    EXPECT_EQ(RegisterDefinitionFile("/opt/q/bin", "board", "qelvar"), "/opt/q/bin/board.rdf");
    std::vector<int> shown;
    DialogErrors errors;
    errors.show = [&shown](int number) { shown.push_back(number); };
    RegisterDefinition definition;
    EXPECT_EQ(ReadRegisterDefinitionFile("/nonexistent/qelvar.rdf", definition, errors), 0);
    EXPECT_EQ(shown, std::vector<int>{kRegisterFileMissing});
}

// A FIFO would hold the window up until someone wrote to it; a huge file
// would be read into memory whole. Each is refused with the file and why.
TEST(RegisterDefinitionFile, AFifoOrAnOversizeFileIsRefusedByName) {
    system::TemporaryFolder folder{"qelvar-rdf-"};
    const auto fifo = folder.path() / "fifo.rdf";
    // Opening a FIFO for reading blocks while it has no writer, so a reader that lost its check
    // would hang this test rather than fail it.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const auto large = folder.path() / "large.rdf";
    // The stream is a temporary, flushed and closed before the next line resizes the file.
    std::ofstream(large) << "[Register]\nPC = 19, 6, 0\n";
    // One byte past the limit is the smallest size to refuse. resize_file extends the file with
    // zeros, so the test need not write 4 MB itself.
    std::filesystem::resize_file(large, kMaxRegisterFileBytes + 1);
    // Both refusals return 0 under number 801; only the reason in the detail tells a FIFO from a
    // large file.
    for (const auto& [file, reason] : {std::pair{fifo, "not a regular file"}, std::pair{large, "larger than 4 MB"}}) {
        std::vector<std::string> shown;
        DialogErrors errors;
        errors.show = [&shown](int number) { shown.push_back(std::to_string(number)); };
        errors.showDetail = [&shown](int number, const std::string& detail) {
            shown.push_back(std::to_string(number) + " " + detail);
        };
        RegisterDefinition definition;
        EXPECT_EQ(ReadRegisterDefinitionFile(file, definition, errors), 0);
        EXPECT_EQ(shown, std::vector<std::string>{"801 " + file.string() + ": " + reason});
    }
}

TEST(RegisterDefinitionFile, TheShippedFileListsTheCoresRegisters) {
    std::vector<int> shown;
    DialogErrors errors;
    errors.show = [&shown](int number) { shown.push_back(number); };
    RegisterDefinition definition;
    // QELVAR_BIN_DIR must come from the build. A failure ends the test here, before the lists are
    // indexed.
    ASSERT_EQ(ReadRegisterDefinitionFile(std::filesystem::path(QELVAR_BIN_DIR) / "qelvar.rdf", definition, errors), 1);
    EXPECT_TRUE(shown.empty());
    ASSERT_EQ(definition.registers.size(), 36u);
    // The shipped file lists its registers in the order of their numbers, 0 to 35, so a line
    // inserted or moved there fails here.
    for (std::uint32_t i = 0; i < 36; ++i) EXPECT_EQ(definition.registers[i]->Number(), i) << i;
    EXPECT_EQ(definition.mode, 0);
    ASSERT_EQ(definition.flagRegisters.size(), 1u);
    // The flag register names bits 0 to 7 and 12 to 14, has no field for 8 to 11, and marks only B
    // as a mode field.
    EXPECT_EQ(fields(*definition.flagRegisters[0]),
              "C@0x1 D@1x1 Z@2x1 S@3x1 B@4x1M O@5x1 I@6x1 U@7x1 IPL@12x3 ");
}

}  // namespace
}  // namespace qel::host::test
