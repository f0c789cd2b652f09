// A task's saved context read from and written to qelvarsim's memory: the
// listing of the "Context" dialog, its refusals and the value limits of
// "Set Context Data".
#include "addins/rtos/kernel/task_context_reader.h"
#include "core/api/in1.h"
#include "kernel_fixture.h"

#include <gtest/gtest.h>

namespace qel::rtos::test {
namespace {

using qel::test::KernelImage;
using Lines = std::vector<std::string>;

// Lays out a saved task context in simulated memory and drives the context reader over it: listing
// a task, refusing bad ids, checking values and writing a register. The reader helper opens the
// kernel image, pokes the saved bytes and only then initialises the reader from the model.
// Messages raised on the way gather in target_.shown, so cases clear it before the step whose
// messages they compare.
class TaskContextTest : public KernelModelTest {
protected:
    // Task 2 saved R0 and A0 (mask bits 0 and 4) at 5180, its PC 10 bytes
    // above, then FLG.
    TaskContextReader& reader() {
        KernelImage image = qel::test::sampleKernel();
        // Each table entry is 2 bytes wide and the second belongs to task 2. In 0x0A11 the low
        // byte 0x11 sets bits 0 and 4, and the high byte 0x0A is the distance of 10 to the PC,
        // hence 0x5180 + 0x0A = 0x518A below.
        image.tables["__D_TCB_CTX"] = {2, {0, 0x0A11, 0, 0, 0}};
        image.values["tsk_2"] = 2;
        open(image);
        poke(0x5180, {0x34, 0x12, 0x56, 0x34, 0x12, 0x00});
        // The PC bytes 45 23 01 read as 0x012345. FLG follows at 0x518E as 24 50, that is 0x5024:
        // the 5 is the IPL, and 0x24 gives the flags 0 0 1 0 0 1 0 0 in the listing.
        poke(0x518A, {0x45, 0x23, 0x01, 0x00, 0x24, 0x50});
        reader_.Init(nullptr, &model_->Info(), &model_->Tasks());
        return reader_;
    }
    TaskContextReader reader_;
};

TEST_P(TaskContextTest, TheListingShowsTheSavedRegistersAndDashesTheOthers) {
    TaskContextReader& r = reader();
    EXPECT_EQ(r.View("2"),
              "Task ID  = 2 (worker)\n"
              "Status   = RDY\n"
              "Priority =   2\n"
              "\n\n"
              "PC: 012345\n\n"
              "R0: 1234   R2: ----   \n"
              "R1: ----   R3: ----   \n"
              "A0: 123456 A1: ------ \n"
              "FB: ------ \n\n"
              "IPL   U I O B S Z D C \n"
              "5     0 0 1 0 0 1 0 0\n\n"
              "           SB: ------ \n");
    EXPECT_TRUE(target_.shown.empty());
    // The running task and a dormant one have no saved context.
    EXPECT_EQ(r.View("1"), "Task ID  = 1 (_start)\nStatus   = RUN\nPriority =   1\n");
    EXPECT_EQ(r.View("4"), "Task ID  = 4 (--------)\nStatus   = DMT\nPriority = ---\n");
    // A symbol stands for the id (the field holds five characters).
    EXPECT_EQ(r.View("tsk_2").substr(0, 21), "Task ID  = 2 (worker)");
    EXPECT_EQ(listingLines(r.View("4")), (Lines{"Task ID  = 4 (--------)", "Status   = DMT", "Priority = ---"}));
}

TEST_P(TaskContextTest, IdsOutsideTheTasksAndTextsThatDoNotEvaluateAreRefused) {
    TaskContextReader& r = reader();
    struct Case {
        const char* text;
        const char* shown;
    };
    // The tables hold five tasks, so 0 and 6 are the nearest ids on either side of the range.
    for (const Case& c : {Case{"0", "error 20000"}, Case{"6", "error 20000"}, Case{"nosuchname", "current"}}) {
        target_.shown.clear();
        EXPECT_EQ(r.View(c.text), "Task ID = -----") << c.text;
        EXPECT_EQ(target_.shown, Lines{c.shown}) << c.text;
    }
    target_.shown.clear();
    // Fails the test if it is called: a running task must be refused before anyone is asked for a
    // register.
    const auto never = [](std::uint32_t) -> std::optional<std::pair<int, std::uint32_t>> {
        ADD_FAILURE() << "no register may be asked for";
        return std::nullopt;
    };
    EXPECT_EQ(r.Set("1", never), "Task ID  = 1 (_start)\nStatus   = RUN\nPriority =   1\n");
    EXPECT_EQ(target_.shown, Lines{"error 20001"});
}

TEST_P(TaskContextTest, SetWritesTheChosenRegisterWithinItsRange) {
    TaskContextReader& r = reader();
    // 0 and 4 are the registers in the saved mask; 8 and 9 are offered as well.
    EXPECT_EQ(r.SettableRegisters(2), (std::vector<int>{0, 4, 8, 9}));
    struct Case {
        int reg;
        const char* text;
        bool accepted;
    };
    // The value counts and not the number of digits, so 0FFFF passes for a 16-bit register while
    // 10000 does not. Register 1 is not saved for this task, yet its value can still be checked.
    for (const Case& c : {Case{8, "1234567", false}, Case{1, "10000", false}, Case{9, "FFFF", true},
                          Case{0, "0FFFF", true}, Case{4, "FFFFFF", true}, Case{4, "nosuchname", false}}) {
        target_.shown.clear();
        EXPECT_EQ(r.CheckValue(c.reg, c.text).has_value(), c.accepted) << c.text;
        EXPECT_EQ(target_.shown.empty(), c.accepted) << c.text;
    }
    // Each round clears the messages, so this is the one from the last row, the name that does not
    // evaluate.
    EXPECT_EQ(target_.shown, Lines{"current"});
    // FLG 0xFFFF is written as 0x70FF and read back from memory.
    const std::string listing = r.Set("2", [](std::uint32_t task) -> std::optional<std::pair<int, std::uint32_t>> {
        EXPECT_EQ(task, 2u);
        return std::pair{kRegisterFLG, 0xFFFFu};
    });
    // FLG is stored low byte first, so 0x70FF appears as FF 70. Read back, it gives IPL 7 with all
    // eight flags set.
    EXPECT_EQ(peek(0x518E, 2), (std::vector<std::uint8_t>{0xFF, 0x70}));
    EXPECT_NE(listing.find("7     1 1 1 1 1 1 1 1\n"), std::string::npos) << listing;
    std::uint32_t value = 0;
    // The PC lies 4 bytes below FLG and must come through the write unchanged.
    EXPECT_TRUE(r.ReadRegister(2, kRegisterPC, value));
    EXPECT_EQ(value, 0x012345u);
    EXPECT_FALSE(r.ReadRegister(2, 1, value));  // not saved
    EXPECT_FALSE(r.WriteRegister(1, 0, 5));      // the running task
}

TEST_P(TaskContextTest, ARegisterThatCannotBeReadShowsItsDashesAndTheErrorOnce) {
    KernelImage image = qel::test::sampleKernel();
    image.tables["__D_TCB_CTX"] = {2, {0, 0x0A11, 0, 0, 0}};
    // Gives task 2 the saved stack pointer 0x2000000, where its context cannot be read.
    image.tables["__TCB_sp"] = {4, {0, 0x2000000, 0, 0, 0}};
    open(image);
    reader_.Init(nullptr, &model_->Info(), &model_->Tasks());
    const std::string listing = reader_.View("2");
    EXPECT_NE(listing.find("PC: ------\n\nR0: ----   R2: ----"), std::string::npos) << listing;
    // Several registers fail to read, but the message is shown a single time.
    EXPECT_EQ(target_.shown, Lines{"current"});
}

INSTANTIATE_TEST_SUITE_P(Links, TaskContextTest, ::testing::Values(qel::test::Link::Tcp), qel::test::linkName);

}  // namespace
}  // namespace qel::rtos::test
