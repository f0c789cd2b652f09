/*
 * Feeds Intel hex, S-record and raw binary input to the readers and checks either the bytes and
 * addresses in the resulting DownloadImage or the error number of the failure. Good input comes
 * from objcopy run on a compiled program, with that program's own text section as the expected
 * answer, and from short handwritten records whose addresses can be worked out by hand. Two
 * helpers choose the reader from a Format value, so the hex and S-record cases share test bodies
 * and parameter tables. Failures mostly arrive as a thrown CLoadError, but the binary reader
 * answers some of them with false, and the tests pin down which way each case goes.
 */
#include "core/loaders/binary_reader.h"
#include "core/loaders/intel_hex_reader.h"
#include "core/loaders/load_error.h"
#include "core/loaders/srecord_reader.h"
#include "core/target/error_state.h"
#include "loader_test_support.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>

namespace qel::core::loaders {
namespace {

using test::ByteMap;
using test::LoaderTest;
using ::testing::HasSubstr;

enum class Format { Hex, SRecord };

// Builds a new reader for each call, so no reader state carries over between cases. Whatever is
// not Hex goes to the S-record reader; a third Format value would land there too unless a branch
// is added.
bool readFile(Format format, DownloadImage* image, const std::string& path) {
    if (format == Format::Hex) return IntelHexReader(image).read(path);
    return SRecordReader(image).read(path);
}

bool readString(Format format, DownloadImage* image, const std::string& text) {
    // The span only views the string's characters, so text has to outlive the read. Its length
    // comes from size(), which leaves out the terminating zero.
    const std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(text.data()),
                                              text.size());
    if (format == Format::Hex) return IntelHexReader(image).readText(bytes);
    return SRecordReader(image).readText(bytes);
}

// ---- images made by objcopy from a compiled program ----------------------

struct ToolCase {
    const char* name;
    Format format;
    const char* arguments;
    // Address expected for the section's first byte. It has to agree with the address in
    // arguments, or with 0 where the arguments do not move the section.
    std::uint32_t base;
};

class ToolMadeImage : public LoaderTest, public ::testing::WithParamInterface<ToolCase> {};

TEST_P(ToolMadeImage, HoldsTheBytesOfTheTextSection) {
    const test::ToolProgram& program = test::toolProgram();
    // A machine without the tools fails the test instead of skipping it. FAIL also returns, so
    // convert is not reached.
    if (!program.ok()) FAIL() << "gcc -m32 or objcopy is not usable here";
    const ToolCase c = GetParam();
    const std::string file = program.convert(c.arguments, c.name);
    ASSERT_FALSE(file.empty());

    DownloadImage image;
    EXPECT_TRUE(readFile(c.format, &image, file));
    // Compares address and value together, so right bytes at a wrong base fail as well.
    EXPECT_EQ(test::bytesOf(image), test::bytesAt(c.base, program.text()));
    EXPECT_EQ(image.total(), program.text().size());
    EXPECT_EQ(errorState().error(), 0u);
}

// The base 0x1FFF8 lies 8 bytes below 0x20000, so the ninth byte of the section is already in the
// next 64 KB. It also needs more than 16 address bits, which in S-records calls for the 24-bit
// form. The last case forces 32-bit address records although 0xABCDE0 would fit in 24 bits.
INSTANTIATE_TEST_SUITE_P(
    Objcopy, ToolMadeImage,
    ::testing::Values(
        ToolCase{"at0.hex", Format::Hex, "-O ihex --set-start 0 -j .text", 0},
        // Crosses a 64 KB boundary, so it carries extended segment records.
        ToolCase{"segment.hex", Format::Hex,
                 "-O ihex --set-start 0 -j .text --change-section-address .text=0x1FFF8",
                 0x1FFF8},
        ToolCase{"at0.srec", Format::SRecord, "-O srec -j .text", 0},
        ToolCase{"s2.srec", Format::SRecord,
                 "-O srec -j .text --change-section-address .text=0x1FFF8", 0x1FFF8},
        ToolCase{"s3.srec", Format::SRecord,
                 "-O srec --srec-forceS3 -j .text --change-section-address .text=0xABCDE0",
                 0xABCDE0}),
    [](const auto& info) {
        std::string name = info.param.name;
        // GoogleTest accepts only letters, digits and underscores in a parameter name, so
        // "at0.hex" becomes "at0_hex".
        for (char& ch : name)
            if (ch == '.') ch = '_';
        return name;
    });

TEST_F(LoaderTest, BinaryFileIsOneBlockAtTheChosenAddress) {
    const test::ToolProgram& program = test::toolProgram();
    if (!program.ok()) FAIL() << "gcc -m32 or objcopy is not usable here";
    const std::string file = program.convert("-O binary --only-section=.text", "prog.bin");
    DownloadImage image;
    // A raw binary carries no addresses, so the caller supplies the start.
    EXPECT_TRUE(BinaryReader(&image).read(file, 0x4000));
    ASSERT_EQ(image.count(), 1u);
    EXPECT_EQ(test::bytesOf(image), test::bytesAt(0x4000, program.text()));
    EXPECT_EQ(ui_->progress(0)->title, "Loading the Binary File");
}

TEST_F(LoaderTest, LongHexDataIsCutIntoBlocksOf16K) {
    test::TempFolder folder;
    std::vector<std::uint8_t> data(40000);
    // Adjacent bytes differ by 13 modulo 256 (1, 14, 27 and so on), so a byte dropped or repeated
    // at a block edge shows up in the comparison.
    for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<std::uint8_t>(i * 13 + 1);
    const std::string raw = folder.path("raw.bin");
    test::writeText(raw, std::string(data.begin(), data.end()));
    const std::string hex = folder.path("raw.hex");
    ASSERT_TRUE(test::run("objcopy -I binary -O ihex '" + raw + "' '" + hex + "'"));

    DownloadImage image;
    EXPECT_TRUE(IntelHexReader(&image).read(hex));
    std::vector<std::uint32_t> lengths;
    for (const auto& block : image.blocks()) lengths.push_back(block.GetLength());
    // 40000 bytes fill two blocks of 16384 and leave 40000 - 32768 = 7232 for the third.
    EXPECT_EQ(lengths, (std::vector<std::uint32_t>{16384, 16384, 7232}));
    EXPECT_EQ(test::bytesOf(image), test::bytesAt(0, data));
    EXPECT_EQ(ui_->progress(0)->title, "Loading");
}

TEST_F(LoaderTest, HexPageRecordPlacesDataAboveOneMegabyte) {
    DownloadImage image;
    // The type FF record carries 0012, which becomes the upper part of the address: 0x12 shifted
    // left by 16 is 0x120000, and the data record's offset 0x0010 gives 0x120010.
    EXPECT_TRUE(readString(Format::Hex, &image,
                           ":020000FF0012ED\n:0300100001020FDB\n:00000001FF\n"));
    EXPECT_EQ(test::bytesOf(image), (ByteMap{{0x120010, 1}, {0x120011, 2}, {0x120012, 0x0F}}));
}

TEST_F(LoaderTest, HexLowerCaseDigitsAreRead) {
    DownloadImage image;
    // The lines end in CR LF, so this also requires the carriage return not to count as part of
    // the record.
    EXPECT_TRUE(readString(Format::Hex, &image, ":02000000abcd86\r\n:00000001ff\r\n"));
    EXPECT_EQ(test::bytesOf(image), (ByteMap{{0, 0xAB}, {1, 0xCD}}));
}

TEST_F(LoaderTest, SRecordEndRecordEndsTheRead) {
    DownloadImage image;
    // The S0 header adds nothing to the image. The last line would be rejected as a record, so
    // success shows that reading stops at S9.
    EXPECT_TRUE(readString(Format::SRecord, &image,
                           "S00600004844521B\nS1050010AABB85\nS9030000FC\nnot read at all\n"));
    EXPECT_EQ(test::bytesOf(image), (ByteMap{{0x10, 0xAA}, {0x11, 0xBB}}));
}

TEST_F(LoaderTest, EmptySRecordFileLoadsNothing) {
    DownloadImage image;
    // Empty input succeeds, whereas input that has records but no end record fails, as the
    // MissingEnd case requires.
    EXPECT_TRUE(readString(Format::SRecord, &image, ""));
    EXPECT_EQ(image.count(), 0u);
}

TEST_F(LoaderTest, ReadersWithoutAnImageFailWith1582) {
    for (Format format : {Format::Hex, Format::SRecord}) {
        try {
            // The text is a valid end record, which leaves the null image as the only reason to
            // fail.
            readString(format, nullptr, ":00000001FF\n");
            ADD_FAILURE() << "read without an image";
        } catch (const CLoadError& e) {
            EXPECT_EQ(e.number(), 1582);
        }
    }
    // The binary reader reports a missing image by returning false, not by throwing.
    EXPECT_FALSE(BinaryReader(nullptr).read("/dev/null", 0));
}

TEST_F(LoaderTest, MissingFileFailsWith1551NamingThePath) {
    const std::string path = "/nonexistent/folder/prog.hex";
    for (Format format : {Format::Hex, Format::SRecord}) {
        DownloadImage image;
        try {
            readFile(format, &image, path);
            ADD_FAILURE() << "missing file read";
        } catch (const CLoadError& e) {
            EXPECT_EQ(e.number(), 1551);
            EXPECT_EQ(e.text(), path);
        }
    }
    DownloadImage image;
    // Here too the binary reader returns false where the other two throw.
    EXPECT_FALSE(BinaryReader(&image).read(path, 0));
}

TEST_F(LoaderTest, BinaryFilePastTheAddressSpaceIsRefused) {
    test::TempFolder folder;
    const std::string path = folder.path("four.bin");
    test::writeText(path, "abcd");
    DownloadImage image;
    try {
        // Four bytes from 0xFFFFFE would need 0xFFFFFE to 0x1000001. The first two fit in 24 bits,
        // yet the image must stay empty: the file is refused whole, not cut short.
        BinaryReader(&image).read(path, 0xFFFFFE);
        FAIL() << "accepted";
    } catch (const CLoadError& e) {
        EXPECT_EQ(e.number(), 1552);
    }
    EXPECT_EQ(image.count(), 0u);
}

// ---- cancel -------------------------------------------------------------

TEST_F(LoaderTest, CancelDuringAReadEndsItWith1553) {
    std::string hex;
    // Every record is valid and the text has its end record, so only the cancel can make the read
    // fail. All of them write the same address, since only the number of lines matters here.
    for (int i = 0; i < 200; ++i) hex += ":0100000000FF\n";
    hex += ":00000001FF\n";
    std::string srec;
    for (int i = 0; i < 200; ++i) srec += "S1040000AA51\n";
    srec += "S9030000FC\n";
    const std::pair<Format, std::string> cases[] = {{Format::Hex, hex}, {Format::SRecord, srec}};
    for (const auto& [format, text] : cases) {
        ui_->cancelProgress(2);
        DownloadImage image;
        try {
            readString(format, &image, text);
            ADD_FAILURE() << "cancelled read succeeded";
        } catch (const CLoadError& e) {
            EXPECT_EQ(e.number(), 1553);
        }
        EXPECT_EQ(errorState().error(), 1553u);
        // Cleared so that the next format's check cannot be met by the error left from this one.
        errorState().clear();
    }
    test::TempFolder folder;
    const std::string bin = folder.path("a.bin");
    test::writeText(bin, "abc");
    ui_->cancelProgress();
    DownloadImage image;
    // Unlike a missing file or image, a cancel makes the binary reader throw.
    EXPECT_THROW(BinaryReader(&image).read(bin, 0), CLoadError);
}

// ---- malformed lines ----------------------------------------------------

struct BrokenCase {
    const char* name;
    Format format;
    const char* text;
    // A substring is enough, so a case may quote only the part that matters, such as the line
    // number and the reason.
    const char* mentions;  // in the error's text
};

class BrokenRecord : public LoaderTest, public ::testing::WithParamInterface<BrokenCase> {};

TEST_P(BrokenRecord, FailsWith1554AndSaysWhere) {
    const BrokenCase c = GetParam();
    DownloadImage image;
    try {
        readString(c.format, &image, c.text);
        FAIL() << "broken file accepted";
    } catch (const CLoadError& e) {
        EXPECT_EQ(e.number(), 1554);
        EXPECT_THAT(e.text(), HasSubstr(c.mentions));
    }
}

// Checksums make the record's bytes sum to 0 modulo 256: 01+00+01+00+11 is 13, so ED is expected.
// In LyingLength the checksum is wrong too (the sum 0F calls for F1), so the byte count must be
// checked first. NoColon shows that a blank line is skipped but still counted. Beyond24Bits starts
// at 0xFF0000 + 0xFFFF = 0xFFFFFF, so its second byte falls outside.
INSTANTIATE_TEST_SUITE_P(
    Hex, BrokenRecord,
    ::testing::Values(
        BrokenCase{"BadChecksum", Format::Hex, ":0100000000FF\n:0100010011EE\n:00000001FF\n",
                   "line 2: checksum EE, expected ED"},
        BrokenCase{"Truncated", Format::Hex, ":0100000000FF\n:0100\n", "line 2: the record is truncated"},
        BrokenCase{"OddDigits", Format::Hex, ":0100000000FF0\n:00000001FF\n", "line 1: odd number"},
        BrokenCase{"NotADigit", Format::Hex, ":01000000G0FF\n:00000001FF\n", "not a hexadecimal"},
        BrokenCase{"UnknownType", Format::Hex, ":020000040000FA\n:00000001FF\n",
                   "line 1: unknown record type 04"},
        BrokenCase{"MissingEnd", Format::Hex, ":0100000000FF\n", "without an end record"},
        BrokenCase{"LyingLength", Format::Hex, ":0500000001020304EF\n:00000001FF\n",
                   "byte count 5 does not match the 4 data bytes"},
        BrokenCase{"NoColon", Format::Hex, ":0100000000FF\n\n0100000000FF\n", "line 3: a record must start"},
        BrokenCase{"Beyond24Bits", Format::Hex, ":020000FF00FF00\n:02FFFF000102FD\n:00000001FF\n",
                   "line 2: the data lies beyond the 24-bit address space"}),
    [](const auto& info) { return std::string(info.param.name); });

// The checksum is the complement of the sum's low byte: 04+00+01+BB is C0, so 3F is expected. The
// byte count covers address, data and checksum, so LyingLength holds 5 bytes (00 00 AA BB 8D)
// against a count of 7; its checksum is wrong as well, so the count must be checked first.
INSTANTIATE_TEST_SUITE_P(
    SRecord, BrokenRecord,
    ::testing::Values(
        BrokenCase{"BadChecksum", Format::SRecord, "S1040000AA51\nS1040001BB00\nS9030000FC\n",
                   "line 2: checksum 00, expected 3F"},
        BrokenCase{"Truncated", Format::SRecord, "S1040000AA51\nS104\nS9030000FC\n",
                   "line 2: the record is truncated"},
        BrokenCase{"OddDigits", Format::SRecord, "S1040000AA510\nS9030000FC\n", "line 1: odd number"},
        BrokenCase{"UnknownType", Format::SRecord, "S4030000FC\nS9030000FC\n",
                   "line 1: unknown record type S4"},
        BrokenCase{"GarbageType", Format::SRecord, "S1040000AA51\nSX030000FC\n",
                   "line 2: unknown record type SX"},
        BrokenCase{"MissingEnd", Format::SRecord, "S1040000AA51\n", "without an end record"},
        BrokenCase{"NoFinalLineFeed", Format::SRecord, "S1040000AA51\nS9030000FC",
                   "line 2: the last record is not ended by a line feed"},
        BrokenCase{"LyingLength", Format::SRecord, "S1070000AABB8D\nS9030000FC\n",
                   "byte count 7 does not match the 5 bytes"},
        BrokenCase{"NotAnSRecord", Format::SRecord, ":0100000000FF\n", "line 1: a record must start"},
        BrokenCase{"Beyond24Bits", Format::SRecord, "S30601000000AA4E\nS70500000000FA\n",
                   "line 1: the data lies beyond the 24-bit address space"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace qel::core::loaders
