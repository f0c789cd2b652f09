// The data part: load and repeat records into blocks of the program image,
// cut at 2000 bytes and at every address record.
#include <gtest/gtest.h>

#include "core/loaders/ieee695/ieee695_reader.h"
#include "core/loaders/load_error.h"
#include "ieee695_load_fixture.h"

namespace qel::core::loaders::test {
namespace {

using Blocks = std::vector<std::tuple<std::uint32_t, std::uint32_t>>;

// Runs a whole file through the loader for the tests below. The built file goes to ieeePath_, is
// loaded into a fresh image, and the bounds of the blocks come back in image order. The image
// stays in image_, so a test can call blocksOf first and then compare the bytes as well.
class DataPart : public Ieee695LoadTest {
protected:
    // The blocks (first, last) of the image the file's data part makes.
    Blocks blocksOf(Ieee695File& file) {
        writeBytes(ieeePath_, file.build());
        image_ = std::make_unique<DownloadImage>();
        Ieee695_Load(ieeePath_, -1, image_.get());
        Blocks out;
        for (const DownloadBlock& b : image_->blocks()) out.emplace_back(b.GetStart(), b.GetEnd());
        return out;
    }

    std::unique_ptr<DownloadImage> image_;
};

// Multiplying by 7, which is odd, gives 256 different values before the pattern repeats. As 2000
// is not a multiple of 256, a block that is lost, doubled or put in another's place changes the
// bytes compared.
std::vector<std::uint8_t> counting(std::size_t n) {
    std::vector<std::uint8_t> bytes(n);
    for (std::size_t i = 0; i < n; ++i) bytes[i] = static_cast<std::uint8_t>(i * 7);
    return bytes;
}

TEST_F(DataPart, LongLoadIsCutEvery2000Bytes) {
    Ieee695File file;
    file.data.currentSection(1);
    file.data.address(0x1000);
    const auto bytes = counting(4500);
    // Two records of 100 and 4400 bytes feed one run of 4500. The cut counts from the address, not
    // from the record: 2000 is 0x7D0, so the blocks start at 0x1000, 0x17D0 and 0x1FA0, and the
    // last holds the 500 bytes left.
    file.data.load(std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + 100));
    file.data.load(std::vector<std::uint8_t>(bytes.begin() + 100, bytes.end()));
    EXPECT_EQ(blocksOf(file), (Blocks{{0x1000, 0x17CF}, {0x17D0, 0x1F9F}, {0x1FA0, 0x2193}}));
    EXPECT_EQ(bytesOf(*image_), bytesAt(0x1000, bytes));
}

TEST_F(DataPart, AddressRecordsCutBlocksAndAddNothingThemselves) {
    Ieee695File file;
    file.data.address(0x100);
    file.data.address(0x200);
    file.data.load({1, 2});
    file.data.address(0x300);
    file.data.currentSection(2);
    file.data.load({3});
    // The address 0x100 got no bytes and so leaves no block. The section record between address
    // 0x300 and its load does not disturb the address. Ends are inclusive, so one byte gives equal
    // bounds.
    EXPECT_EQ(blocksOf(file), (Blocks{{0x200, 0x201}, {0x300, 0x300}}));

    Ieee695File onlyAddresses;
    onlyAddresses.data.currentSection(1);
    onlyAddresses.data.address(0x100);
    onlyAddresses.data.currentSection(2);
    EXPECT_TRUE(blocksOf(onlyAddresses).empty());
}

TEST_F(DataPart, RepeatAddsItsBytesCountTimes) {
    Ieee695File file;
    file.data.address(0x40);
    file.data.repeat(3, {0xFF, 0x00});
    // An empty pattern is valid whatever its count, and adds nothing.
    file.data.repeat(5, {});
    blocksOf(file);
    EXPECT_EQ(bytesOf(*image_), bytesAt(0x40, {0xFF, 0x00, 0xFF, 0x00, 0xFF, 0x00}));
}

// The part ends at the module end, where the next part begins, or at the
// file's end; what follows is not read.
TEST_F(DataPart, EndsAtTheModuleEndTheNextPartOrTheFilesEnd) {
    Ieee695File withTrailer;
    withTrailer.data.address(0x10);
    withTrailer.data.load({7});
    EXPECT_EQ(blocksOf(withTrailer), (Blocks{{0x10, 0x10}}));

    Ieee695File withEnd;
    withEnd.trailer = false;
    withEnd.data.address(0x10);
    withEnd.data.load({7});
    withEnd.data.moduleEnd();
    // These bytes stand behind the module end; reading them would fail the part or change the
    // blocks.
    withEnd.data.raw({0xFF, 0xFF});
    EXPECT_EQ(blocksOf(withEnd), (Blocks{{0x10, 0x10}}));

    Ieee695File cut;
    cut.trailer = false;
    cut.data.address(0x10);
    cut.data.load({7, 8});
    auto bytes = cut.build();
    bytes.pop_back();  // the module end record
    writeBytes(ieeePath_, bytes);
    DownloadImage image;
    // The bytes were shortened after build, so this case loads them itself instead of going
    // through blocksOf.
    EXPECT_TRUE(Ieee695_Load(ieeePath_, -1, &image));
    EXPECT_EQ(bytesOf(image), bytesAt(0x10, {7, 8}));
}

// One broken data part: the name becomes the test's suffix, and write fills in the records. A
// plain function pointer is enough because the lambdas capture nothing.
struct BrokenData {
    const char* name;
    void (*write)(Ieee695Data&);
};

class BrokenDataParts : public Ieee695LoadTest, public ::testing::WithParamInterface<BrokenData> {};

// Half a program must never load as a success.
TEST_P(BrokenDataParts, FailTheDataPart) {
    Ieee695File file;
    GetParam().write(file.data);
    writeBytes(ieeePath_, file.build());
    DownloadImage image;
    try {
        // Failure has to arrive as a CLoadError; a plain return, whatever its value, reaches
        // ADD_FAILURE.
        Ieee695_Load(ieeePath_, -1, &image);
        ADD_FAILURE() << "loaded";
    } catch (const CLoadError& e) {
        EXPECT_EQ(e.number(), 1552);
        EXPECT_EQ(e.text(), "Data Information Part");
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BrokenDataParts,
    ::testing::Values(
        BrokenData{"LoadBeforeAnyAddress", [](Ieee695Data& d) { d.load({1}); }},
        BrokenData{"RepeatBeforeAnyAddress", [](Ieee695Data& d) { d.repeat(2, {1}); }},
        BrokenData{"RepeatOfMoreThan4096Bytes",
                   [](Ieee695Data& d) {
                       d.address(0);
                       // One byte over the limit of 4096, with a count of 1, so the pattern's own
                       // length is what breaks the rule.
                       d.repeat(1, std::vector<std::uint8_t>(4097, 1));
                   }},
        BrokenData{"LoadPastTheAddressSpace",
                   [](Ieee695Data& d) {
                       // Bytes land at 0xFFFFFE and 0xFFFFFF; the third would need 0x1000000.
                       d.address(0xFFFFFE);
                       d.load({1, 2, 3});
                   }},
        BrokenData{"RepeatPastTheAddressSpace",
                   [](Ieee695Data& d) {
                       d.address(0xFFF000);
                       // The total is twice 0xFFFFFFFF. In 32 bits that wraps to 0xFFFFFFFE, and
                       // added to 0xFFF000 it gives 0xFFEFFE, which looks valid, so the size must
                       // be checked without wrapping.
                       d.repeat(0xFFFFFFFF, {1, 2});
                   }},
        BrokenData{"LoadLongerThanTheFile",
                   [](Ieee695Data& d) {
                       d.address(0);
                       // A load record whose length is the four-byte number 0x7F000000, followed
                       // by a single byte.
                       d.raw({0xED, 0x84, 0x7F, 0, 0, 0, 1});
                   }},
        BrokenData{"OtherRecord",
                   [](Ieee695Data& d) {
                       d.address(0);
                       d.load({1});
                       // A name record after a good load: the data already read does not save the
                       // part.
                       d.raw({0xF0, 0x01, 0x01, 'x'});
                   }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Ieee695LoadTest, LoadedModuleIsDownloadedWithItsData) {
    Ieee695File file;
    file.data.address(0x2000);
    file.data.load({0xDE, 0xAD, 0xBE, 0xEF});
    ASSERT_EQ(loadIeee(file, 4), 1) << error() << " " << errorText();
    // Here the bytes are checked in the target's memory, so the download after the load is covered
    // too.
    EXPECT_EQ(target_->memory, bytesAt(0x2000, {0xDE, 0xAD, 0xBE, 0xEF}));
    EXPECT_EQ(takeEvents(), (std::vector<std::intptr_t>{1034, 1010}));
}

}  // namespace
}  // namespace qel::core::loaders::test
