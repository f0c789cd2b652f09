// The texts of recorded service calls, task states and context switches:
// the row a call decodes with for a kernel version and message model, its
// parameter and error texts, and the status names.
#include "addins/rtos/kntrace/kernel_trace_texts.h"
#include "tests/addins/rtos/kernel_trace_fakes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qel::rtos::test {
namespace {

// Joins the lines with "|" so that one string compare covers their order and number. The bar
// depends on the text so far being empty, so an empty first line leaves no trace: {"", "a"} gives
// "a".
std::string joined(const TextLines& lines) {
    std::string text;
    for (const std::string& l : lines) text += (text.empty() ? "" : "|") + l;
    return text;
}

struct CallCase {
    const char* name;
    std::uint32_t vector;
    std::vector<std::uint32_t> words;
    std::uint32_t version;
    std::uint32_t farMsg;
    const char* lines;  // name, inputs, returns
};

std::vector<CallCase> callCases() {
    const std::uint32_t none = kUnreadableVersion;
    // Words 0 to 4 hold the code and inputs, word 5 the error, later words the outputs. So 0xFFAB
    // in word 5 gives E_TMOUT, while 0xFFAC has no name and prints as ercd=H'ffac. Calls through
    // 60 and 61 carry 0x101 in place of a code and are named by their vector alone.
    return {
        {"snd_msg_via_57_old_kernel", 57, {0x1C, 0x100, 0x2, 0x300, 4, 0}, 0x1200, 0,
         "snd_msg|pk_msg=H'2|mbxid=D'4|E_OK"},
        {"snd_msg_via_57_new_kernel", 57, {0x1C, 0x100, 0x2, 0x300, 4, 0}, 0x1201, 0, "???_???"},
        {"snd_msg_via_57_no_version", 57, {0x1C, 0x100, 0x2, 0x300, 4, 0}, none, 0, "???_???"},
        {"snd_msg_via_63_old_kernel", 63, {0x1C, 0x100, 0x2, 0x300, 4, 0}, 0x1200, 0,
         "snd_msg|pk_msg=H'2|mbxid=D'4|E_OK"},
        {"snd_msg_via_63_no_version", 63, {0x1C, 0x100, 0x2, 0x300, 4, 0}, none, 0,
         "snd_msg|pk_msg=H'2|mbxid=D'4|E_OK"},
        {"pget_blk_via_63_new_kernel", 63, {0x50, 0x40, 0, 0, 0, 0, 0x1000, 0, 0x2000}, 0x1201, 0,
         "pget_blk|blksz=H'40|E_OK|p_blk(R1)=H'1000|p_blk(R3)=H'2000"},
        {"pget_blk_via_63_old_kernel", 63, {0x50, 0x40}, 0x1200, 0, "???_???"},
        {"far_snd_msg", 63, {0x1C, 0x11, 0x22, 0x33, 5, 0}, 0x1200, 1,
         "snd_msg|pk_msg(R1)=H'11|pk_msg(R3)=H'33|mbxid=D'5|E_OK"},
        {"far_isnd_msg", 62, {0x40, 0x11, 0x22, 0x33, 5, 0}, 0x1200, 1,
         "isnd_msg|pk_msg(R1)=H'11|pk_msg(R3)=H'33|mbxid=D'5|E_OK"},
        {"far_rcv_msg", 63, {0x1E, 0, 0, 0, 2, 0, 0xA, 0xB}, 0x1200, 1,
         "rcv_msg|mbxid=D'2|E_OK|pk_msg(R1)=H'a|pk_msg(R2)=H'b"},
        {"far_prcv_msg_short", 62, {0x42, 0, 0, 0, 2, 0xFFAB}, 0x1200, 1,
         "prcv_msg|mbxid=D'2|E_TMOUT|pk_msg(R1)=???|pk_msg(R2)=???"},
        {"three_words", 63, {0x68, 1, 2}, 0x1200, 0,
         "twai_flg|wfmode=H'1|waiptn=H'2|tmout=???|flgid=???|ercd=???|flgptn=???"},
        {"unnamed_error", 63, {0x1A, 0, 0, 0, 3, 0xFFAC}, 0x1200, 0, "wai_sem|semid=D'3|ercd=H'ffac"},
        {"no_code_call_ret_int", 61, {0x101, 0x101, 0x101, 0x101, 0x101}, 0x1200, 0, "ret_int"},
        {"no_code_call_dis_dsp", 60, {0x101, 0x101, 0x101, 0x101, 0x101, 0}, 0x1200, 0, "dis_dsp|E_OK"},
    };
}

TEST(KernelTraceTexts, RecordedCallsDecodeByVectorVersionAndMessageModel) {
    for (const CallCase& c : callCases()) {
        SCOPED_TRACE(c.name);
        // The vector reaches the decoder only through this segment, which the call points to, so
        // the segment has to outlive the call.
        ContextSegment entry{30, {22, 0, 1}, {kInterruptContext, c.vector, 1}, 5.0, 0.0};
        SystemCallRecord call;
        call.owningSegment = &entry;
        call.wordCount = static_cast<std::uint32_t>(c.words.size());
        for (std::size_t i = 0; i < c.words.size(); ++i) call.words[i] = c.words[i];
        const CallDecoding d{c.version, c.farMsg};
        // The name opens the list and the next two calls append to it, which gives the order the
        // expected string is written in.
        TextLines lines{ServiceCallName(call, d)};
        InputParameterLines(lines, call, d);
        ReturnParameterLines(lines, call, d);
        EXPECT_EQ(joined(lines), c.lines);
    }
}

TEST(KernelTraceTexts, TaskStatusNamesCarryTheirMarks) {
    // 0x80 adds SUS and 0x40 adds PAUSE: 0x46 is 0x40 on the delay wait 0x06. Bit 0x04 marks a
    // timeout on the mailbox wait (0x22 to 0x26), but turns the sleep wait 0x02 into DLY.
    const std::vector<std::pair<std::uint32_t, const char*>> cases = {
        {0x00, "RDY"},       {0x80, "SUS"},          {0x82, "WAI(SLP)-SUS"},   {0xC0, "SUS-PAUSE"},
        {0x03, "???"},       {0x46, "WAI(DLY)-PAUSE"}, {0x26, "WAI(MBX-TMO)"}, {0x22, "WAI(MBX)"},
    };
    for (const auto& [status, text] : cases) EXPECT_EQ(TaskStatusText(status), text) << status;
}

TEST(KernelTraceTexts, SegmentsNameTheirContextAndAnOpenEndIsUnknown) {
    // The fake core is shared between tests, so it is reset first, and its kernel is installed
    // before the symbols are read from it.
    resetFakeTraceCore();
    fakeTraceCore().installKernel();
    const RtosCoreFunctions core = fakeTraceCore().functions();
    KernelSymbols symbols;
    ASSERT_EQ(ReadKernelSymbols(core, symbols), 1);
    const TraceTexts t{&core, &symbols, {}};
    // ID 9 lies beyond the five installed tasks and still gets a line. Vector 108 is a fixed one,
    // shown by its handler address without a VEC number.
    const std::vector<std::pair<TraceContext, std::string>> cases = {
        {{kTaskContext, 3, 1}, "ID=D'  3 (--------)"},
        {{kTaskContext, 9, 1}, "ID=D'  9 (--------)"},
        {{kTaskContext, 0, 1}, "Idle"},
        {{kInterruptContext, 7, 1}, "VEC=D' 7 010070(--------)"},
        {{kInterruptContext, 108, 1}, "020080(--------)"},
        {{kUnknownContext, 0, 1}, "Unknown"},
    };
    for (const auto& [context, first] : cases) {
        TextLines lines;
        // An end of 0.0, before the begin of 10.0, stands for a segment still open, so neither end
        // nor duration can be given.
        ContextSegmentLines(lines, ContextSegment{30, {}, context, 10.0, 0.0}, t);
        ASSERT_EQ(lines.size(), 4u);
        EXPECT_EQ(lines[0], first);
        EXPECT_EQ(lines[1].rfind("begin:", 0), 0u);
        EXPECT_EQ(lines[2], "end:???");
        EXPECT_EQ(lines[3], "(end-begin):???");
    }
    TextLines closed;
    // The counterpart with a real end, 20.0: its end line must carry a time.
    TaskStateLines(closed, TaskStateRecord{0x12, 10.0, 20.0, {kTaskContext, 1, 1}}, t);
    ASSERT_EQ(closed.size(), 4u);
    EXPECT_EQ(closed[0], "WAI(SEM)");
    EXPECT_NE(closed[2], "end:???");
}

}  // namespace
}  // namespace qel::rtos::test
