// What the ASM watch dialogs, the display-address dialog and the RAM-monitor
// sampling dialog accept, over the in-memory target.
#include "asm_watch_fixture.h"
#include "host/datawin/dialogs/disp_address_check.h"
#include "host/datawin/dialogs/watch_dialog_checks.h"
#include "host/datawin/rram/rram_dialog_checks.h"

#include <gmock/gmock.h>

namespace qel::host::test {
namespace {

using ::testing::ElementsAre;

class WatchDialogChecksTest : public AsmWatchTest {
protected:
    void SetUp() override {
        AsmWatchTest::SetUp();
        fakeWatchCore().names["counter"] = 0x1000;
        fakeWatchCore().bitSymbols["flag"] = {1, 0x1000};
        errors_.showCurrent = [this] { refusals_.push_back("current " + std::to_string(fakeWatchCore().error)); };
        errors_.show = [this](int number) { refusals_.push_back("error " + std::to_string(number)); };
    }
    // What the person saw: "beep", "error N", "current N", "warning <answer>".
    std::vector<std::string> seen() {
        std::vector<std::string> out = refusals_;
        for (const auto& call : ui_->calls()) {
            if (call.kind == ui::UiCall::Kind::Beep) out.push_back("beep");
            if (call.kind == ui::UiCall::Kind::MessageBox)
                out.push_back(std::string("warning ") + (call.answer == ui::Answer::Yes ? "yes" : "no") + ": " +
                              call.text);
        }
        return out;
    }
    void reset() {
        refusals_.clear();
        TearDown();
        SetUp();
    }
    DialogErrors errors_;
};

TEST_F(WatchDialogChecksTest, AddAcceptsAddressesInTheSpaceAndAsksAboutTheRest) {
    struct Case {
        std::string expression;
        std::optional<ui::Answer> answer;
        bool closes;
        std::vector<std::string> seen;
    };
    const std::string warning = kIllegalExpressionWarning;
    const Case cases[] = {
        {"counter", {}, true, {}},
        {"FFFFFF", {}, true, {}},
        {"1000000", {}, false, {"error 1601"}},
        {"  \t ", {}, false, {"beep"}},
        {"", {}, false, {"beep"}},
        {std::string(256, '1'), {}, false, {"beep"}},
        {std::string(255, '1'), {}, false, {"error 1601"}},
        {"undefined", ui::Answer::Yes, true, {"warning yes: " + warning}},
        {"undefined", ui::Answer::No, false, {"warning no: " + warning}},
    };
    for (const auto& c : cases) {
        reset();
        if (c.answer) ui_->queueAnswer(*c.answer);
        EXPECT_EQ(AddWatchCheck(core_, errors_).accept(c.expression), c.closes) << c.expression;
        EXPECT_EQ(seen(), c.seen) << c.expression;
    }
}

TEST_F(WatchDialogChecksTest, BitAddTakesOneSymbolOrABitOfAnAddress) {
    struct Case {
        const char* name;
        std::string symbol, bit, address;
        WatchSizeCode size;
        std::optional<ui::Answer> answer;
        std::optional<std::int32_t> form;
        std::string result;  // the symbol, or the bit text
        std::vector<std::string> seen;
    };
    const std::string illegal = kIllegalExpressionWarning;
    const std::string undefined = kUndefinedBitSymbolWarning;
    const Case cases[] = {
        {"all empty", "", "", "", WatchSizeCode::Byte, {}, {}, "", {"beep"}},
        {"symbol in blanks", "  flag\t", "", "", WatchSizeCode::Word, {}, kBitBySymbol, "flag", {}},
        {"two words", "flag other", "", "", WatchSizeCode::Byte, {}, {}, "", {"beep"}},
        {"only blanks", "   ", "", "", WatchSizeCode::Byte, {}, {}, "", {"beep"}},
        {"long symbol", std::string(256, 'f'), "", "", WatchSizeCode::Byte, {}, {}, "", {"beep"}},
        {"undefined symbol, yes", "nobit", "", "", WatchSizeCode::Byte, ui::Answer::Yes, kBitBySymbol, "nobit",
         {"warning yes: " + undefined}},
        {"undefined symbol, no", "nobit", "", "", WatchSizeCode::Byte, ui::Answer::No, {}, "",
         {"warning no: " + undefined}},
        {"bit 7 of a byte", "", "7", "counter", WatchSizeCode::Byte, {}, kBitByAddress, "7", {}},
        {"bit 8 of a byte", "", "8", "counter", WatchSizeCode::Byte, {}, {}, "", {"error 1603"}},
        {"bit 15 of a word", "", "15", "counter", WatchSizeCode::Word, {}, kBitByAddress, "15", {}},
        {"bit 32 of a long word", "", "32", "counter", WatchSizeCode::Lword, {}, {}, "", {"error 1603"}},
        {"address above the top", "", "1", "1000000", WatchSizeCode::Byte, {}, {}, "", {"error 1601"}},
        {"bit without address", "", "1", "", WatchSizeCode::Byte, {}, {}, "", {"beep"}},
        {"long bit text", "", std::string(256, '1'), "counter", WatchSizeCode::Byte, {}, {}, "", {"beep"}},
        {"undefined address, no", "", "1", "nowhere", WatchSizeCode::Byte, ui::Answer::No, {}, "",
         {"warning no: " + illegal}},
        {"undefined bit, yes", "", "nobit", "counter", WatchSizeCode::Byte, ui::Answer::Yes, kBitByAddress,
         "nobit", {"warning yes: " + illegal}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        reset();
        if (c.answer) ui_->queueAnswer(*c.answer);
        const auto answer = BitAddWatchCheck(core_, errors_).accept(c.symbol, c.bit, c.address, c.size);
        ASSERT_EQ(answer.has_value(), c.form.has_value());
        EXPECT_EQ(seen(), c.seen);
        if (!answer) continue;
        EXPECT_EQ(answer->form, *c.form);
        EXPECT_EQ(*c.form == kBitBySymbol ? answer->symbol : answer->bitText, c.result);
        EXPECT_EQ(answer->size, *c.form == kBitBySymbol ? WatchSizeCode::Byte : c.size);
    }
}

TEST_F(WatchDialogChecksTest, SetKeepsTheValueWithinItsUnit) {
    struct Case {
        std::int32_t kind;
        std::int32_t radix;
        std::string text;
        std::optional<std::int32_t> value;
        std::vector<std::string> seen;
    };
    const Case cases[] = {
        {0, 16, "1", 1, {}},
        {0, 16, "2", {}, {"error 1602"}},
        {0, 16, "FFFFFFFF", {}, {"error 1602"}},
        {1, 16, "FFFFFF80", -128, {}},
        {1, 10, "255", 255, {}},
        {1, 16, "FFFFFF7F", {}, {"error 1602"}},
        {1, 10, "256", {}, {"error 1602"}},
        {2, 16, "FFFF", 0xFFFF, {}},
        {2, 16, "10000", {}, {"error 1602"}},
        {3, 16, "FFFFFF", 0xFFFFFF, {}},
        {3, 16, "1000000", {}, {"error 1602"}},
        {4, 16, "FFFFFFFF", -1, {}},
        {1, 16, "what", {}, {"current 2600"}},
        {1, 16, std::string(256, '1'), {}, {"beep"}},
    };
    for (const auto& c : cases) {
        reset();
        EXPECT_EQ(SetWatchCheck(core_, errors_, c.kind, c.radix).accept(c.text), c.value) << c.kind << " " << c.text;
        EXPECT_EQ(seen(), c.seen) << c.kind << " " << c.text;
    }
}

TEST_F(WatchDialogChecksTest, SizesOfferedAreTheTargetsUnits) {
    auto names = [](const std::vector<WatchSizeChoice>& choices) {
        std::vector<std::string_view> out;
        for (const auto& choice : choices) out.push_back(choice.name);
        return out;
    };
    EXPECT_THAT(names(watchSizeChoices(WatchTarget(core_))), ElementsAre("Byte", "Word", "Lword"));
    fakeWatchCore().mcu[266] = 2;
    fakeWatchCore().mcu[268] = 8;
    EXPECT_THAT(names(watchSizeChoices(WatchTarget(core_))), ElementsAre("Byte", "Hword", "Word", "Lword", "Dword"));
    fakeWatchCore().services[275] = 0;
    EXPECT_FALSE(BitAddWatchCheck(core_, errors_).symbolsOffered());
}

TEST_F(WatchDialogChecksTest, DisplayAddressPresetsLengthsAndChecks) {
    core_.IN1_Check_Map = [](std::uint32_t start, std::uint32_t, std::uint32_t* mapped, std::uint32_t*) {
        *mapped = start < 0x800000 ? 1 : 0;
        fakeWatchCore().error = *mapped ? 0 : 6607;
        return 1;
    };
    const DispAddressCheck check(core_, errors_);
    EXPECT_EQ(check.addressText(0x1234), "001234");
    EXPECT_EQ(check.lengthName(4), "Lword");
    EXPECT_EQ(check.lengthName(2), "Word");
    const auto choices = check.lengthChoices();
    ASSERT_EQ(choices.size(), 3u);
    EXPECT_EQ(choices[2].name, "Lword");

    struct Case {
        const char* text;
        std::optional<std::int32_t> selected;
        std::optional<std::uint32_t> address;
        std::int32_t length;
        std::vector<std::string> seen;
    };
    const Case cases[] = {
        {"counter", 2, 0x1000, 2, {}},
        {"counter", {}, 0x1000, 4, {}},
        {"1000000", {}, {}, 0, {"error 2200"}},
        {"nothing", {}, {}, 0, {"current 2600"}},
        {"900000", {}, {}, 0, {"current 6607"}},
    };
    for (const auto& c : cases) {
        refusals_.clear();
        const auto result = check.accept(c.text, c.selected, 4);
        ASSERT_EQ(result.has_value(), c.address.has_value()) << c.text;
        EXPECT_EQ(refusals_, c.seen) << c.text;
        if (!result) continue;
        EXPECT_EQ(result->address, *c.address);
        EXPECT_EQ(result->length, c.length);
    }
}

TEST_F(WatchDialogChecksTest, SamplingPeriodIsTenToTenThousandMilliseconds) {
    std::int32_t kind = 1;
    std::vector<int> shown;
    const RramSamplingCheck check(core_, [&](int number) {
        shown.push_back(number);
        return kind;
    });
    using Outcome = RramSamplingCheck::Outcome;
    EXPECT_EQ(check.periodText(1000), "1000");
    EXPECT_EQ(check.accept("10").outcome, Outcome::Accepted);
    EXPECT_EQ(check.accept("10000").period, 10000);
    EXPECT_EQ(check.accept("9").outcome, Outcome::StayOpen);
    EXPECT_EQ(check.accept("10001").outcome, Outcome::StayOpen);
    EXPECT_EQ(check.accept("later").outcome, Outcome::StayOpen);
    kind = 2;
    EXPECT_EQ(check.accept("later").outcome, Outcome::CloseKeepingPeriod);
    EXPECT_THAT(shown, ElementsAre(1400, 1400, 0, 0));
    EXPECT_EQ(ramMonitorColourIndex(0x0000FF), 4);
    EXPECT_FALSE(ramMonitorColourIndex(0x123456));
    // Too long is refused whole, never cut (a cut could split a character).
    const struct {
        std::string typed;
        bool accepted;
    } addressCases[] = {
        {std::string(255, 'a'), true},
        {std::string(256, 'a'), false},
        {std::string(253, 'a') + "\xC3\xA9", true},
        {std::string(254, 'a') + "\xC3\xA9", false},
        {"", true},
    };
    for (const auto& c : addressCases) {
        const auto text = ramAddressText(c.typed);
        EXPECT_EQ(text.has_value(), c.accepted) << c.typed.size();
        if (text) {
            EXPECT_EQ(*text, c.typed);
        }
    }
}

}  // namespace
}  // namespace qel::host::test
