// The service-call table and its look-up: the rows a traced call finds by
// vector, captured R0 and kernel version; the error-code names; the name
// lists the dialogs offer; and the version read from a loaded program.
#include "addins/rtos/kntrace/service_call_table.h"
#include "rtos_fixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace qel::rtos::test {
namespace {

// Checks how a traced call is matched to its row in the service-call table, first with the kernel
// version passed in and then with the version read from a loaded program. The table cases need no
// target, while the version cases build and load a kernel image for each version. Slots are
// compared as one text of name and format, with a dash for an unused slot, so a single comparison
// covers both.
std::string slotText(const ParameterSlot& s) {
    return s.used() ? std::string(s.name) + " " + s.format : std::string("-");
}

TEST(ServiceCallTable, TracedCallsFindTheirRowByVectorCodeAndVersion) {
    struct Case {
        // The middle member says whether R0 was captured. 0 means it was not, and the last row
        // passes 3, which counts as captured just as 1 does.
        TracedCall call;
        std::uint32_t version;
        const char* name;  // null: none found
        // The vector held in the row found, which can differ from the traced one: at version
        // 0x1201 a call through 63 with code 0x050 finds the row of vector 57.
        std::uint32_t vector;
    };
    const Case cases[] = {
        {{63, 1, 0x022}, 0x1200, "dly_tsk", 63},
        {{63, 0, 0x022}, 0x1200, nullptr, 0},   // R0 not captured
        {{60, 1, 0x000}, 0x1200, "dis_dsp", 60},  // the vector alone decides
        {{61, 0, 0x000}, 0x1201, "ret_int", 61},
        {{59, 1, 0x123}, 0x1200, "loc_cpu", 59},
        {{58, 1, 0x000}, 0x1200, "ext_tsk", 58},
        {{54, 1, 0x000}, 0x1200, nullptr, 0},
        {{64, 1, 0x000}, 0x1200, nullptr, 0},
        {{57, 1, 0x050}, 0x1200, "pget_blk", 57},
        {{57, 1, 0x050}, 0x1201, nullptr, 0},
        {{63, 1, 0x050}, 0x1200, nullptr, 0},
        {{63, 1, 0x050}, 0x1201, "pget_blk", 57},
        {{63, 1, 0x050}, kUnreadableVersion, "pget_blk", 57},
        {{62, 1, 0x04C}, 0x1201, "pget_blf", 56},
        // The earlier single-pointer rows win over the split ones.
        {{63, 1, 0x01C}, 0x1201, "snd_msg", 63},
        {{62, 1, 0x040}, 0x1201, "isnd_msg", 62},
        {{57, 1, 0x01C}, 0x1200, "snd_msg", 57},
        {{55, 3, 0x002}, 0x1200, "vrst_blf", 55},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.call.vector) + "/" + std::to_string(c.call.r0) + " v" +
                     std::to_string(c.version));
        const ServiceCallRecord* found = findServiceCall(c.call, c.version);
        if (!c.name) {
            // The message is evaluated only when the check fails, and then found is not null.
            EXPECT_EQ(found, nullptr) << found->name;
            continue;
        }
        // Ends the test on a null result, since the next lines read through the pointer.
        ASSERT_NE(found, nullptr);
        EXPECT_STREQ(found->name, c.name);
        EXPECT_EQ(found->vector, c.vector);
    }
}

TEST(ServiceCallTable, RowsCarryTheirSlotsAndCategories) {
    const ServiceCallRecord* delay = findServiceCall({63, 1, 0x022}, 0x1200);
    ASSERT_NE(delay, nullptr);
    EXPECT_EQ(delay->category, 7u);
    // A slot's position matters and gaps are allowed: here the first input is unused and the
    // second holds the delay time.
    EXPECT_EQ(slotText(delay->inputs[0]), "-");
    EXPECT_EQ(slotText(delay->inputs[1]), "dlytim H'%x");
    EXPECT_EQ(slotText(delay->returned), "ercd= H'%x");
    const ServiceCallRecord* block = findServiceCall({57, 1, 0x050}, 0x1200);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(slotText(block->inputs[0]), "blksz H'%x");
    EXPECT_EQ(slotText(block->outputs[0]), "p_blk(R1) H'%x");
    EXPECT_EQ(slotText(block->outputs[2]), "p_blk(R3) H'%x");
    const ServiceCallRecord* wait = findServiceCall({63, 1, 0x068}, 0x1200);
    ASSERT_NE(wait, nullptr);
    EXPECT_STREQ(wait->name, "twai_flg");
    EXPECT_EQ(slotText(wait->inputs[3]), "flgid D'%d");
    EXPECT_EQ(slotText(wait->outputs[1]), "flgptn H'%x");
    // Only the two calls that never return carry no error code.
    int withoutReturn = 0;
    for (const ServiceCallRecord& r : serviceCallTable()) {
        if (!r.returned.used()) ++withoutReturn;
        // Rows stay within categories 0 to 8, so none of them uses label 9, Unknown, checked
        // below.
        EXPECT_LE(r.category, 8u) << r.name;
    }
    EXPECT_EQ(withoutReturn, 2);
    EXPECT_STREQ(serviceCallCategoryLabels()[3], "Semahores");
    EXPECT_STREQ(serviceCallCategoryLabels()[9], "Unknown");
}

TEST(ServiceCallTable, ErrorNamesAndTheDialogsNameList) {
    // Codes are looked up as 16-bit patterns: 0xFFAB is -85 when read as signed. A code without a
    // name gives null, and a name without a code gives an empty optional.
    EXPECT_STREQ(errorCodeName(0xFFAB), "E_TMOUT");
    EXPECT_EQ(errorCodeName(0xFFAC), nullptr);
    EXPECT_STREQ(errorCodeName(0), "E_OK");
    EXPECT_EQ(errorCodeByName("EV_NOSTK"), 0xFF01u);
    EXPECT_EQ(errorCodeByName("E_NONE"), std::nullopt);
    const auto names = serviceCallNames();
    EXPECT_EQ(names.size(), 63u);
    int sends = 0;
    // Adds 1 for each entry that is either name. The sum of 2 stands for one entry each, although
    // snd_msg has rows for both vector 63 and vector 57.
    for (const char* n : names) sends += std::strcmp(n, "snd_msg") == 0 || std::strcmp(n, "isnd_msg") == 0;
    EXPECT_EQ(sends, 2);
    EXPECT_STREQ(names.front(), "sta_tsk");
    EXPECT_STREQ(names.back(), "vrst_blk");
}

class ServiceCallVersionTest : public RtosTargetTest {};

// The look-up reads kn_version of the loaded program on each call.
TEST_P(ServiceCallVersionTest, TheLoadedKernelsVersionDecidesTheSplitVectors) {
    struct Case {
        std::optional<std::uint32_t> version;
        int foundThrough57;
        int foundThrough63;
    };
    // The same call is found through exactly one of the two vectors. A program without kn_version
    // is treated like 0x1201, in line with kUnreadableVersion in the table cases.
    for (const Case& c : {Case{0x1200, 1, 0}, Case{0x1201, 0, 1}, Case{std::nullopt, 0, 1}}) {
        SCOPED_TRACE(c.version ? std::to_string(*c.version) : std::string("missing"));
        KernelImage image = qel::test::sampleKernel();
        if (c.version) image.values["kn_version"] = *c.version;
        else image.omit("kn_version");
        ASSERT_TRUE(loadKernel(image));
        ServiceCallRecord record;
        // Marks the record so that a match which leaves it unfilled is noticed.
        record.name = "untouched";
        EXPECT_EQ(FindServiceCall({57, 1, 0x050}, record), c.foundThrough57);
        EXPECT_EQ(FindServiceCall({63, 1, 0x050}, record), c.foundThrough63);
        // One look-up of each pair fails. For 0x1200 it is the second, so the name surviving here
        // also shows that a failed look-up does not overwrite the record.
        EXPECT_STREQ(record.name, "pget_blk");
    }
    ServiceCallRecord untouched;
    untouched.name = "untouched";
    // Vector 54 has no row, so the marker set above must still be there afterwards.
    EXPECT_EQ(FindServiceCall({54, 1, 0}, untouched), 0);
    EXPECT_STREQ(untouched.name, "untouched");
}

INSTANTIATE_TEST_SUITE_P(Links, ServiceCallVersionTest, ::testing::Values(qel::test::Link::Tcp),
                         qel::test::linkName);

}  // namespace
}  // namespace qel::rtos::test
