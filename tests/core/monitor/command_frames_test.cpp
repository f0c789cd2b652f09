// For each command: the exact frame sent for given arguments, and the fields
// taken from a given reply.
#include "core/api/in3.h"
#include "core/api/yb.h"
#include "core/target/monitor/commands/monitor_command_codes.h"
#include "monitor_fixture.h"

#include <functional>

namespace qel::core::monitor::test {
namespace {

// One row of the table: reply is queued before the command runs, call runs it, sent is the first
// frame it must produce, result is the state it must return, and check looks at the decoded
// outputs. The defaults let a write case stop after sent and expect '0'.
struct FrameCase {
    const char* name;
    std::string reply;
    std::function<char()> call;
    std::string sent;
    std::function<void()> check = [] {};
    char result = '0';
    // A command that runs a second one gets this as the second reply.
    std::string secondReply{};
};

class CommandFrames : public MonitorTest, public ::testing::WithParamInterface<FrameCase> {};

// Outputs the calls below write into, checked after the call.
std::int32_t i1, i2, i3, i4;
// These live at namespace scope because call and check are separate captureless lambdas: call
// passes them to the command, and check reads them once the call has returned.
std::uint32_t u1, u2, u3, u4;
char c1, c2, c3, c4;
double d3[3];
std::int32_t status[9];

TEST_P(CommandFrames, SendsExactlyAndDecodes) {
    const auto& c = GetParam();
    // The presets expose an output the command never wrote, since no check expects -1, 0xDEAD or
    // '?'. They are set before the call, so a write case must assign its arguments inside its own
    // lambda. d3 and status are not reset and keep what an earlier case left.
    i1 = i2 = i3 = i4 = -1;
    u1 = u2 = u3 = u4 = 0xDEAD;
    c1 = c2 = c3 = c4 = '?';
    link.send(c.reply);
    if (!c.secondReply.empty()) link.send(c.secondReply);
    EXPECT_EQ(c.call(), c.result);
    // This has to be an ASSERT: with nothing sent, the next line would index an empty container.
    ASSERT_FALSE(link.sent.empty());
    // Only the first frame is compared. The second command run by STOP_L shows up only through the
    // value decoded from its reply.
    EXPECT_EQ(link.sent[0], c.sent);
    c.check();
}

// The first character of a reply is the state, and the rest are fixed-width fields with nothing
// between them, so the number of digits matters as much as their value. In the PROG_L replies the
// digit 1 comes out as 259 and 2 as 260.
const FrameCase kCases[] = {
    {"GO", "(0)", [] { return in3_GO(0x123); }, "(30000123)"},
    {"GPB", "(0)", [] { return in3_GPB(0x1000, 0xFFFFFF); }, "(32001000 FFFFFF)"},
    {"GB", "(0)", [] { return in3_GB(0x12345678); }, "(33345678)"},
    {"STEP", "(00100)", [] { return in3_STEP(256); }, "(380100)"},
    {"PROG_L stopped", "(01)", [] { return in3_PROG_L(&i1); }, "(34)",
     [] { EXPECT_EQ(i1, 259); }},
    {"PROG_L running", "(02)", [] { return in3_PROG_L(&i1); }, "(34)",
     [] { EXPECT_EQ(i1, 260); }},
    {"STOP_L", "(03ABCDEF)", [] { return in3_STOP_L(&i1, &u1, &i2); }, "(35)",
     [] {
         // "03ABCDEF" splits into state 0, one digit 3 and six digits ABCDEF. i2 comes from the
         // second reply, "(01)", which gives 259 just as it does for PROG_L.
         EXPECT_EQ(i1, 3);
         EXPECT_EQ(u1, 0xABCDEFu);
         EXPECT_EQ(i2, 259);
     },
     '0', "(01)"},
    {"REST", "(0)", [] { return in3_REST(); }, "(07)"},
    {"CLR", "(0)", [] { return in3_CLR(); }, "(08)"},
    {"MAPC", "(0)", [] { return in3_MAPC(); }, "(09)"},
    {"PB", "(0)", [] { return in3_PB('1', 0xFFC000); }, "(201FFC000)"},
    {"PBCL", "(0)", [] { return in3_PBCL(); }, "(21)"},
    {"BM_L write", "(0)", [] { i1 = 5; return in3_BM_L(&i1, '0'); }, "(2B5)"},
    {"BM_L read", "(07)", [] { return in3_BM_L(&i1, '1'); }, "(2B)", [] { EXPECT_EQ(i1, 7); }},
    {"BM_H write with value", "(0)", [] { i1 = 2; i2 = 0x3C; return in3_BM_H(&i1, &i2, '0'); },
     "(2B23C)"},
    {"BM_H write without value", "(0)", [] { i1 = 1; i2 = 0x3C; return in3_BM_H(&i1, &i2, '0'); },
     "(2B1)"},
    {"BM_H read", "(03A5)", [] { return in3_BM_H(&i1, &i2, '1'); }, "(2B)",
     [] {
         // State 0, one digit 3, then two digits A5. If the reply ends after the first digit, as
         // in the next case, the second output becomes 0 instead of keeping its preset -1.
         EXPECT_EQ(i1, 3);
         EXPECT_EQ(i2, 0xA5);
     }},
    {"BM_H read without value", "(01)", [] { return in3_BM_H(&i1, &i2, '1'); }, "(2B)",
     [] { EXPECT_EQ(i2, 0); }},
    {"HB write", "(0)",
     [] {
         // The frame shows the field widths: 123456 in six digits, 0010 and 0020 in four each, X
         // and Y as plain characters, and 3F in two.
         u1 = 0x123456; i1 = 0x10; i2 = 0x20; c1 = 'X'; c2 = 'Y'; i3 = 0x3F;
         return in3_HB(&u1, &i1, &i2, &c1, &c2, &i3, '0');
     },
     "(2C12345600100020XY3F)"},
    {"HB read", "(0ABCDEF000100024P05)", [] { return in3_HB(&u1, &i1, &i2, &c1, &c2, &i3, '1'); },
     "(2C)",
     [] {
         // The reply has the same layout after its state: ABCDEF, 0001, 0002, '4', 'P', 05. The
         // '4' stays a character and is not converted to a number.
         EXPECT_EQ(u1, 0xABCDEFu);
         EXPECT_EQ(i1, 1);
         EXPECT_EQ(i2, 2);
         EXPECT_EQ(c1, '4');
         EXPECT_EQ(c2, 'P');
         EXPECT_EQ(i3, 5);
     }},
    {"FILL bytes", "(0)", [] { return in3_FILL(0x400, 0x10, '0', 0x1234); }, "(420004000010" "00034)"},
    {"FILL words", "(0)", [] { return in3_FILL(0x400, 0x10, '1', 0x1234); }, "(420004000010" "11234)"},
    {"MOVE", "(0)", [] { return in3_MOVE(0x1000, 0x2000, 0x2000); }, "(430010000020002000)"},
    {"cmd_1F write", "(0)", [] { u1 = 0xFFFFFC; return in3_cmd_1F(&u1, '0'); }, "(1FFFFFFC)"},
    {"cmd_F1", "(03)", [] { return in3_cmd_F1(&c1); }, "(F1)", [] { EXPECT_EQ(c1, '3'); }},
    {"XREG write", "(0)", [] { return in3_XREG('0', 19, 0xF0000, 6, nullptr, nullptr, 0); },
     "(40130F0000)"},
    {"BAUD", "(0)", [] { return in3_BAUD('1', '4'); }, "(0114)"},
    {"DBG read", "(0000001000002000003000004000005000006000007000008000009ABCDZ00000A)",
     [] {
         // The reply carries nine six-digit words, then ABCD, Z and 00000A, so the array must hold
         // nine entries.
         static std::uint32_t words[9];
         const char r = in3_DBG(words, &u1, &c1, &u2, '1');
         // The array is visible only inside this lambda, so its last word is handed to check
         // through i1. A wrong field width earlier in the reply would shift it away from 9.
         i1 = static_cast<std::int32_t>(words[8]);
         return r;
     },
     "(06)",
     [] {
         EXPECT_EQ(i1, 9);
         EXPECT_EQ(u1, 0xABCDu);
         EXPECT_EQ(c1, 'Z');
         EXPECT_EQ(u2, 0xAu);
     }},
    {"IPAD write", "(0)",
     [] {
         // u3 travels in four digits, so 0x12345 goes out as 2345 and its top digit is dropped.
         // The value in u4 does not appear in the frame.
         u1 = 0xC0A80001; u2 = 0xFFFFFF00; u3 = 0x12345; u4 = 0x1;
         return in3_IPAD(&u1, &u2, &u3, &u4, '0');
     },
     "(0DC0A80001FFFFFF002345)"},
    {"IPAD read", "(0C0A80001FFFFFF001F90)", [] { return in3_IPAD(&u1, &u2, &u3, &u4, '1'); },
     "(0D)",
     [] {
         EXPECT_EQ(u1, 0xC0A80001u);
         EXPECT_EQ(u3, 0x1F90u);
         // The reply ends after 1F90 and has no field for u4, which the command sets to all ones
         // instead of leaving the preset 0xDEAD.
         EXPECT_EQ(u4, 0xFFFFFFFFu);
     }},
    {"STAT", "(00)", [] { return in3_STAT(&c1); }, "(0F)", [] { EXPECT_EQ(c1, '0'); }},
    {"cmd_18 enable", "(0)", [] { c1 = '0'; u1 = 0x8000; return in3_cmd_18(&c1, &u1, '0'); },
     "(180008000)"},
    {"cmd_18 disable", "(0)", [] { c1 = '1'; return in3_cmd_18(&c1, &u1, '0'); }, "(181)"},
    {"cmd_18 read", "(00123456)", [] { return in3_cmd_18(&c1, &u1, '1'); }, "(18)",
     [] {
         // After the state, "0123456" is one character '0' and six digits 123456.
         EXPECT_EQ(c1, '0');
         EXPECT_EQ(u1, 0x123456u);
     }},
    {"CLK write", "(0)", [] { c1 = '2'; c2 = '1'; return in3_CLK(&c1, &c2, '0'); }, "(D021)"},
    {"RCLK read", "(0B)", [] { return in3_RCLK(&c1, '1'); }, "(70)", [] { EXPECT_EQ(c1, 'B'); }},
    {"MSTS", "(015)", [] { return in3_MSTS(status); }, "(D1)",
     [] { EXPECT_EQ(std::vector<std::int32_t>(status, status + 5), (std::vector<std::int32_t>{1, 0, 1, 0, 1})); }},
    {"MAP", "(0)", [] { return in3_MAP('3', 'R'); }, "(C03R)"},
    {"MAPD", "(0W)", [] { return in3_MAPD('3', &c1); }, "(C13)", [] { EXPECT_EQ(c1, 'W'); }},
    {"PROT", "(0)", [] { return in3_PROT('1', '2', 0x1000, 0x1FFF); }, "(2912001000001FFF)"},
    {"PRTD", "(0001FFF3)", [] { return in3_PRTD(0x1000, &u1, &c1); }, "(2A001000)",
     [] {
         // "0001FFF3" is state 0, six digits 001FFF and one character '3'.
         EXPECT_EQ(u1, 0x1FFFu);
         EXPECT_EQ(c1, '3');
     }},
    {"PRTB write", "(0)", [] { i1 = 0x12; return in3_PRTB(&i1, '0'); }, "(2D12)"},
    {"PID read", "(0123456ABCD0001XY)", [] { return in3_PID('2', &u1, &i1, &i2, &c1, &c2, '1'); },
     "(112)",
     [] {
         // The fields after the state are 123456, ABCD, 0001, 'X' and 'Y'. ABCD must come out as a
         // positive number, unlike the signed four-digit fields of RCY.
         EXPECT_EQ(u1, 0x123456u);
         EXPECT_EQ(i1, 0xABCD);
         EXPECT_EQ(i2, 1);
         EXPECT_EQ(c2, 'Y');
     }},
    {"EPID write", "(0)", [] { c1 = 'Q'; i1 = 7; return in3_EPID('1', &c1, &i1, '0'); }, "(121Q07)"},
    {"EBLC read", "(0312)", [] { return in3_EBLC(&c1, &i1, '1'); }, "(24)",
     [] {
         EXPECT_EQ(c1, '3');
         EXPECT_EQ(i1, 0x12);
     }},
    {"RPLC write", "(0)", [] { c1 = '1'; i1 = 0xFF; return in3_RPLC(&c1, &i1, '0'); }, "(711FF)"},
    {"EBLP write", "(0)",
     [] {
         // Entries marked '6' add no digits to the frame. The other three send their character and
         // a two-digit value: 101, 202 and 333, separated by spaces.
         static char chars[6] = {'1', '6', '2', '6', '6', '3'};
         static std::int32_t values[6] = {1, 0, 2, 0, 0, 0x33};
         return in3_EBLP(chars, values, '0');
     },
     "(25101 202 333)"},
    {"EBSI", "(0)", [] { return in3_EBSI(); }, "(26)"},
    {"RPSI", "(0)", [] { return in3_RPSI(); }, "(73)"},
    {"RM write mode 0", "(0)",
     [] { c1 = '1'; c2 = '0'; i1 = 2; i2 = 0x3FFF; return in3_RM(&c1, &c2, &i1, &i2, '0'); },
     "(75102" "3FFF)"},
    {"RM write mode 2", "(0)",
     [] { c1 = '1'; c2 = '2'; i1 = 2; i2 = 0x3FFF; return in3_RM(&c1, &c2, &i1, &i2, '0'); },
     "(7512)"},
    {"RWC2 write", "(0)",
     [] { c1 = '0'; c2 = '1'; c3 = '0'; i1 = 1; i2 = 2; return in3_RWC2(&c1, &c2, &c3, &i1, &i2, '0'); },
     "(7D0100102)"},
    {"RWC2 read", "(002105)", [] { return in3_RWC2(&c1, &c2, &c3, &i1, &i2, '1'); }, "(7D)",
     [] {
         // The reply "(002105)" holds c1 = '0', c2 = '2', c3 = '1' and i1 = 05. It has no second
         // number, so i2 is not checked.
         EXPECT_EQ(c2, '2');
         EXPECT_EQ(c3, '1');
         EXPECT_EQ(i1, 5);
     }},
    {"RCY", "(0FFFE0010)", [] { return in3_RCY(&i1, &i2); }, "(78)",
     [] {
         // The four digits are a signed 16-bit number: FFFE gives -2, and 0010 gives 16.
         EXPECT_EQ(i1, -2);
         EXPECT_EQ(i2, 16);
     }},
    {"RST", "(0)", [] { return in3_RST(); }, "(7A)"},
    {"CVA", "(000100)", [] { return in3_CVA(0x1000, 0x1FFF, &i1); }, "(B0001000001FFF)",
     [] { EXPECT_EQ(i1, 0x100); }},
    {"CVM read", "(0310)", [] { return in3_CVM(&c1, &i1, '1'); }, "(B1)",
     [] {
         EXPECT_EQ(c1, '3');
         EXPECT_EQ(i1, 0x10);
     }},
    {"CVCL", "(0)", [] { return in3_CVCL(); }, "(B6)"},
    {"PM write", "(0)", [] { c1 = '1'; c2 = 'A'; return in3_PM(&c1, &c2, '0'); }, "(801A)"},
    {"PEV write b0", "(0)",
     [] { c1 = '0'; c2 = '0'; c3 = '5'; c4 = '6'; return in3_PEV('2', &c1, &c2, &c3, &c4, '0'); },
     "(81200561)"},
    {"PEV write b1", "(0)",
     [] { c1 = '0'; c2 = '1'; c3 = '5'; c4 = '6'; return in3_PEV('2', &c1, &c2, &c3, &c4, '0'); },
     "(8120150)"},
    {"PSQI", "(0)", [] { return in3_PSQI(); }, "(82)"},
    {"PA", "(01234)", [] { return in3_PA('1', &i1); }, "(841)", [] { EXPECT_EQ(i1, 0x1234); }},
    {"MD", "(00000000102)", [] {
         // The ten digits after the state, 0000000102, are hexadecimal and give 0x102 = 258. The
         // local result is copied to d3[0] because check cannot see v.
         double v = 0;
         const char r = in3_MD(&v);
         d3[0] = v;
         return r;
     },
     "(A0)", [] { EXPECT_EQ(d3[0], 258.0); }},
    {"MPD", "(0000000010100000002020000000303000000FF)",
     [] { return in3_MPD('1', d3, &u1); }, "(A11)",
     [] {
         // Three ten-digit fields come first: 0x101 = 257, 0x202 and 0x303 = 771. An eight-digit
         // field, 000000FF, follows them.
         EXPECT_EQ(d3[0], 257.0);
         EXPECT_EQ(d3[2], 771.0);
         EXPECT_EQ(u1, 0xFFu);
     }},
    {"MPCL", "(0)", [] { return in3_MPCL('2'); }, "(A22)"},
    {"MPCL all", "(0)", [] { return in3_MPCL('4'); }, "(A2)"},
    {"RRMB write", "(0)", [] { u1 = 0x400; return in3_RRMB(&u1, '0'); }, "(50000400)"},
    {"RRMO write", "(0)", [] { i1 = 0x10; i2 = 0x100; return in3_RRMO(&i1, &i2, '0'); },
     "(51010100)"},
    {"RRMI", "(0)", [] { return in3_RRMI(); }, "(52)"},
    {"refused", "(4)", [] { return in3_GO(0); }, "(30000000)", [] {}, '4'},
};

INSTANTIATE_TEST_SUITE_P(All, CommandFrames, ::testing::ValuesIn(kCases),
                         [](const auto& info) {
                             // GoogleTest accepts only letters, digits and underscores in a
                             // parameter name, so "PROG_L stopped" becomes PROG_L_stopped. Case
                             // names must still differ after this replacement, because duplicate
                             // test names are rejected.
                             std::string name = info.param.name;
                             for (char& ch : name)
                                 if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                             return name;
                         });

using Commands = MonitorTest;

// The words change only when the monitor accepts the command. The refused start with '4' comes
// first and must leave RegistersValid at 1 and raise no event.
TEST_F(Commands, GoClearsTraceAndRegisterWordsAndRaisesRunStartedOnce) {
    auto& s = monitor().context.state;
    s[MonitorState::TraceAvailable] = s[MonitorState::TracePassed] = 1;
    s[MonitorState::RegistersValid] = 1;
    link.send("(4)");
    EXPECT_EQ(in3_GO(0), '4');
    EXPECT_EQ(word(MonitorState::RegistersValid), 1);
    EXPECT_TRUE(events.empty());
    link.send("(0)");
    EXPECT_EQ(in3_GO(0), '0');
    EXPECT_EQ(word(MonitorState::TraceAvailable), 0);
    EXPECT_EQ(word(MonitorState::TracePassed), 0);
    EXPECT_EQ(word(MonitorState::RegistersValid), 0);
    // The whole list is compared, so the refused call and the accepted one together raised exactly
    // one event.
    EXPECT_EQ(events, std::vector<std::int32_t>{kEventRunStarted});
}

// digits gives the width of each register in the reply: 01234ABCDEF is the state, then four digits
// for 0x1234 and six for 0xABCDEF.
TEST_F(Commands, RegisterReadAfterAReadSendsNothing) {
    link.send("(01234ABCDEF)");
    const std::int32_t digits[] = {4, 6};
    std::uint32_t values[2] = {};
    EXPECT_EQ(in3_XREG('1', 0, 0, 0, values, digits, 2), '0');
    EXPECT_EQ(values[0], 0x1234u);
    EXPECT_EQ(values[1], 0xABCDEFu);
    // No reply is queued here. The call succeeds from the copy kept by the first read, and the
    // count of sent frames stays at 1.
    EXPECT_EQ(in3_XREG('1', 0, 0, 0, values, digits, 2), '0');
    EXPECT_EQ(link.sent.size(), 1u);
    // The macro engine can say the copy is stale.
    YB_Put_Info_RegNew(0);
    // The new reply holds different values, so values[1] == 2 below proves that the registers were
    // read again and not taken from the copy.
    link.send("(00001000002)");
    EXPECT_EQ(in3_XREG('1', 0, 0, 0, values, digits, 2), '0');
    EXPECT_EQ(link.sent, (std::vector<std::string>{"(40)", "(40)"}));
    EXPECT_EQ(values[1], 2u);
}

// The macro engine builds a frame piece by piece: command, digits, action, then the received
// state. The result must equal the frame in3_GO sends for the same address.
TEST_F(Commands, MacroForwardersProduceTheCommandsFrame) {
    link.send("(0)");
    YB_send_command(code::kGo);
    // The second argument is the width, so 0x123 goes out as 000123.
    YB_send_hex(0x123, 6);
    EXPECT_EQ(YB_send_action(), 1);
    EXPECT_EQ(YB_receive_state(), '0');
    link.send("(0)");
    EXPECT_EQ(in3_GO(0x123), '0');
    ASSERT_EQ(link.sent.size(), 2u);
    EXPECT_EQ(link.sent[0], link.sent[1]);
    // YB_Check_Info_Run reports the TargetRunning word of the shared state, so setting the word by
    // hand is enough and nothing is sent.
    monitor().context.state[MonitorState::TargetRunning] = 1;
    EXPECT_EQ(YB_Check_Info_Run(), 1);
}

// A status of 'K' sets error 16217 although the command itself returns '0'. Callers who look only
// at the returned state miss it.
TEST_F(Commands, TargetStatusReportsButSucceeds) {
    link.send("(0K)");
    char status = 0;
    EXPECT_EQ(in3_STAT(&status), '0');
    EXPECT_EQ(status, 'K');
    EXPECT_EQ(error(), 16217u);
}

// With only the state in the reply, the result is the character '0'. With a further character it
// is the state times 256 plus that character: 48 * 256 + 69 = 12357 for "0E".
TEST_F(Commands, SelfCheckResults) {
    std::int32_t result = 0;
    link.send("(0)");
    EXPECT_EQ(in3_SELF(&result), '0');
    EXPECT_EQ(result, '0');
    link.send("(0E)");
    EXPECT_EQ(in3_SELF(&result), '0');
    EXPECT_EQ(result, '0' * 256 + 'E');
    // Every outcome puts the link time-out back.
    EXPECT_EQ(link.timeOutsSet, (std::vector<std::int32_t>{120, 30, 120, 30}));
    // A closed link returns the number 0, not the character '0', and sets error 16004.
    link.open = false;
    EXPECT_EQ(in3_SELF(&result), 0);
    EXPECT_EQ(error(), 16004u);
}

// The first exchange leaves "0AB" behind as the last reply. The self-check then gets no answer and
// must return '{' without decoding those old characters; -7 shows that result was not written.
TEST_F(Commands, SelfCheckWithoutReplyDoesNotReportAnOldReply) {
    link.send("(0AB)");
    in3_send_command(code::kGo);
    in3_send_action();
    in3_receive_state();
    std::int32_t result = -7;
    EXPECT_EQ(in3_SELF(&result), '{');
    EXPECT_EQ(result, -7);
}

// The hook supplies the time-out to put back afterwards, so each call sets two values: the longer
// one for the command, then the one from the hook.
TEST_F(Commands, EmulationMemorySettingRaisesAndRestoresTheTimeOut) {
    monitor().context.hooks.linkTimeOut = [] { return 20; };
    link.send("(0)");
    EXPECT_EQ(emulationMemory(2, '0'), '0');
    EXPECT_EQ(link.sent.at(0), "(1512M01a02b)");
    EXPECT_EQ(link.timeOutsSet, (std::vector<std::int32_t>{80, 20}));
    link.timeOutsSet.clear();
    monitor().context.hooks.linkTimeOut = [] { return 40; };
    // A refused command must restore the time-out as well: 90 for the command, then 40 from the
    // hook.
    link.send("(4)");
    EXPECT_EQ(emulationMemory(4, '1'), '4');
    EXPECT_EQ(link.timeOutsSet, (std::vector<std::int32_t>{90, 40}));
}

// Entry 6 of the record holds the number of extra words that start at entry 7. With a count of 2,
// the frame carries the first six words, a space, then 0xA and 0xB, each in six digits. The count
// itself is not sent.
TEST_F(Commands, McuDescriptionWriteAndReadCarryTheExtraWords) {
    std::vector<std::int32_t> handed;
    monitor().context.hooks.mcuDescriptionWritten = [&](std::span<const std::int32_t> words) {
        handed.assign(words.begin(), words.end());
    };
    std::int32_t record[72] = {1, 2, 3, 4, 5, 6, 2, 0xA, 0xB};
    link.send("(0)");
    EXPECT_EQ(in3_MCU(record, '0'), '0');
    EXPECT_EQ(link.sent.at(0), "(02000001000002000003000004000005000006 00000A00000B)");
    // The hook receives the whole 72-word record, not just the words that were sent.
    EXPECT_EQ(handed.size(), 72u);
    std::int32_t read[72] = {};
    link.send("(0000011000012000013000014000015000016 00001A00001B)");
    // The record starts zeroed, so its count is 0 before the read. The extra words are still taken
    // from the reply and stored from entry 7.
    EXPECT_EQ(in3_MCU(read, '1'), '0');
    EXPECT_EQ(read[0], 0x11);
    EXPECT_EQ(read[5], 0x16);
    EXPECT_EQ(read[7], 0x1A);
    EXPECT_EQ(read[8], 0x1B);
}

// The record has 72 words and the extra ones start at entry 7, so at most 72 - 7 = 65 can be sent.
// Without that bound, a count of 1000 would read past the array.
TEST_F(Commands, McuDescriptionCountBeyondTheRecordIsBounded) {
    std::int32_t record[72] = {};
    record[6] = 1000;
    link.send("(0)");
    EXPECT_EQ(in3_MCU(record, '0'), '0');
    // Two brackets, two command digits, six words of six digits, one space and 65 words of six
    // digits: 431 characters.
    EXPECT_EQ(link.sent.at(0).size(), 2 + 2 + 6 * 6 + 1 + 65 * 6u);
}

// One call runs four commands, and the replies are consumed in the order they are queued, so that
// order must match the frames checked at the end.
TEST_F(Commands, HighRunStateReadsTraceCyclesAndRaisesEvents) {
    link.send("(06000123456)");  // a = 6: stopped, trace present
    link.send("(0C0000010)");    // cycles -16384 .. 16
    link.send("(0000" "3FFF)");   // trace mode a=0 b=0 c=0 d=16383
    link.send("(01)");           // write condition a=1
    std::int32_t runState = 0;
    std::int32_t digits[4] = {};
    std::uint32_t pc = 0;
    EXPECT_EQ(in3_PROG_H(&runState, digits, &pc), '0');
    EXPECT_EQ(runState, 259);
    EXPECT_EQ(pc, 0x123456u);
    EXPECT_EQ(digits[0], 6);
    EXPECT_EQ(word(MonitorState::TraceAvailable), 1);
    EXPECT_EQ(word(MonitorState::TracePassed), 0);
    // The cycle numbers are signed 16-bit values: C000 is -16384 and 0010 is 16.
    EXPECT_EQ(word(MonitorState::FirstCycle), -16384);
    EXPECT_EQ(word(MonitorState::LastCycle), 16);
    EXPECT_EQ(word(MonitorState::TraceDisassemblable), 1);
    EXPECT_EQ(link.sent, (std::vector<std::string>{"(34)", "(78)", "(75)", "(7D)"}));
    EXPECT_EQ(events, std::vector<std::int32_t>{kEventTraceAvailable});
}

// Unlike GO, this command clears the trace words even when the monitor refuses it, here with 'B'.
TEST_F(Commands, TraceClearEmptiesTheTraceWordsWhateverTheReply) {
    auto& s = monitor().context.state;
    s[MonitorState::TraceAvailable] = s[MonitorState::FirstCycle] = s[MonitorState::LastCycle] = 5;
    link.send("(B)");
    EXPECT_EQ(in3_RCL(), 'B');
    EXPECT_EQ(word(MonitorState::TraceAvailable), 0);
    EXPECT_EQ(word(MonitorState::LastCycle), 0);
}

// The table holds 79 words: one leading word and six entries of 13 words, so entry n starts at 1 +
// 13 * n and entry 2 at word 27.
TEST_F(Commands, EventEntryOfTypeZeroBothWays) {
    std::int32_t table[79] = {6};
    std::int32_t* entry = table + 1 + 13 * 2;
    const std::int32_t values[13] = {'0', 0x123456, 0xABCDEF, 'A', 'B', 0x1111, 0x2222, 0x3333,
                                     'C', 'D', 'E', 'F', 0};
    std::copy(values, values + 13, entry);
    link.send("(0)");
    EXPECT_EQ(in3_EV(2, table, '0'), '0');
    // Words 0 to 2 are sent first, then a space, words 3 to 6, another space and words 7 to 11.
    // The last word of the entry is not sent.
    EXPECT_EQ(link.sent.at(0), "(108" "0123456ABCDEF AB11112222 3333CDEF)");
    link.send("(02010203040506 X)");
    EXPECT_EQ(in3_EV(2, table, '1'), '0');
    EXPECT_EQ(entry[0], '2');
    EXPECT_EQ(entry[1], 0x010203);
    EXPECT_EQ(entry[3], 'X');
    // The valid entries are 0 to 5. Index 6 would start at word 79, past the end of the table, and
    // is refused with '{'.
    EXPECT_EQ(in3_EV(6, table, '1'), '{');
}

// After two leading words come three groups of four slots with three words each, so slot s of
// group g starts at 2 + 12 * g + 3 * s. The first word of a slot marks it as used.
TEST_F(Commands, TransitionTableWithNothingUsedSendsOnlyTheReset) {
    std::int32_t table[38] = {'1', 0x10};
    link.send("(0)");
    EXPECT_EQ(in3_EBSC(table, '0'), '0');
    EXPECT_EQ(link.sent, std::vector<std::string>{"(26)"});
    table[2 + 12 * 1 + 3 * 2] = 1;
    table[2 + 12 * 1 + 3 * 2 + 1] = 'E';
    table[2 + 12 * 1 + 3 * 2 + 2] = 0x20;
    link.send("(0)");
    link.send("(0)");
    EXPECT_EQ(in3_RPSC(table, '0'), '0');
    // The used slot is written as group 1, character E, value 20 and slot 2, giving "1E202". The
    // unused slots are left out.
    EXPECT_EQ(link.sent.back(), "(7410010 1E202)");
}

// Reading uses the same form: "0A051" is group 0, character A, value 05, slot 1, and "2B103" is
// group 2, character B, value 10, slot 3.
TEST_F(Commands, TransitionTableReadRefusesEntriesOutOfRange) {
    std::int32_t table[38] = {};
    link.send("(03 0A051 2B103)");
    EXPECT_EQ(in3_RPSC(table, '1'), '0');
    EXPECT_EQ(table[0], '3');
    EXPECT_EQ(table[2 + 3 * 1], 1);
    EXPECT_EQ(table[2 + 3 * 1 + 1], 'A');
    EXPECT_EQ(table[2 + 3 * 1 + 2], 5);
    EXPECT_EQ(table[2 + 24 + 9 + 2], 0x10);
    link.send("(03 5A051)");
    // Group 5 does not exist, and storing it would write outside the table. The read fails with
    // the number 0, not the character '0'.
    EXPECT_EQ(in3_RPSC(table, '1'), 0);
}

// Output is captured before the calls and compared as a whole, so both the text and the order of
// the two messages matter. Nothing may reach the link.
TEST_F(Commands, CommandsWithoutAMonitorCommandOnlyPrint) {
    testing::internal::CaptureStdout();
    EXPECT_EQ(in3_OHD(), 0);
    EXPECT_EQ(in3_RSR(), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Command 'in3_OHD' has not impromented yet.\n"
              "Command 'in3_RSR' has not impromented yet.\n");
    EXPECT_TRUE(link.sent.empty());
}

}  // namespace
}  // namespace qel::core::monitor::test
