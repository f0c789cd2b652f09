// A STOP given while a macro program's service does target work (a long
// fill, an upload, through a command line or the fill service), as a
// client's Stop_exe served by the work's own pump is: the work takes it and
// gives it back as it ends, and the program around it ends there, before
// its next command, as the line that runs the program does. The built
// libraries in a command-language session against qelvarsim.
#include "support/module_builder.h"
#include "support/service_numbers.h"
#include "support/service_program.h"
#include "tests/host/frame/dulo_program_fixture.h"
#include "tests/support/stopping_pump.h"
#include "tests/targetgui/transcripts/transcript_session.h"

#include <gtest/gtest.h>

#include <cctype>
#include <chrono>
#include <fstream>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace qel::test::macro {
namespace {

constexpr std::uint32_t kFill = 19;
// The program's command after the work: one that takes no STOP of its
// own, and that the window shows only when the program runs it.
constexpr const char* kNextCommand = "radix 8";
// How long the work's sign may take to show.
constexpr auto kSignWithin = std::chrono::seconds(30);
// Shown by the program just before the work.
constexpr const char* kBefore = "the work begins";

struct Work {
    const char* name;
    // The program's calls for the work, given the session's folder.
    std::vector<ServiceCallSpec> (*calls)(const std::string& folder);
    // Shown once the work is under way: the next pump is the work's own.
    const char* sign;
};

void PrintTo(const Work& work, std::ostream* out) { *out << work.name; }

class StopGivenBack : public testing::TestWithParam<Work> {
protected:
    void SetUp() override {
        session_ = std::make_unique<TranscriptSession>();
        session_->buildProgram = [](const std::filesystem::path& folder) {
            return host::test::buildDuloProgram(folder).has_value();
        };
        std::string why;
        if (!session_->start(QELVAR_LIB_DIR "/libqelvardll.so", why)) {
            FAIL() << why;
        }
    }
    void TearDown() override { session_.reset(); }

    std::unique_ptr<TranscriptSession> session_;
};

TEST_P(StopGivenBack, EndsTheProgramBeforeItsNextCommand) {
    const std::string folder = session_->folder().string();
    std::vector<ServiceCallSpec> calls{{INT, kPrintf, {std::string(kBefore) + "\n"}}};
    for (auto& call : GetParam().calls(folder)) calls.push_back(std::move(call));
    calls.push_back({SYSCOM, 0, {std::string(kNextCommand)}});
    ServiceProgram p(calls);
    ModuleBuilder builder;
    builder.loadAddress(p.code.origin()).image(p.code.bytes());
    const Bytes module = builder.build();
    std::ofstream(session_->folder() / "work.p", std::ios::binary)
        .write(reinterpret_cast<const char*>(module.data()), std::streamsize(module.size()));
    session_->type("macro work");

    // A sign that never shows would leave the running target's wait to
    // wait for ever: the STOP then comes once the bound has passed, and the
    // case fails naming it.
    const std::string sign = GetParam().sign;
    const auto giveUp = std::chrono::steady_clock::now() + kSignWithin;
    bool late = false;
    StoppingPump pump([&] {
        if (session_->shown().find(sign) != std::string::npos) return true;
        late = std::chrono::steady_clock::now() > giveUp;
        return late;
    });
    const std::string out = session_->type("work");
    ASSERT_FALSE(late) << "\"" << sign << "\" never showed: " << out;
    ASSERT_TRUE(pump.stopped()) << "the work never served its pump: " << out;
    EXPECT_TRUE(pump.bound()) << "the STOP was not the program's line's: " << out;
    EXPECT_EQ(out.find(kNextCommand), std::string::npos) << "the program ran its next command after the STOP: " << out;
}

const Work kWorks[] = {
    {"a long fill of a command line",
     [](const std::string&) {
         return std::vector<ServiceCallSpec>{{SYSCOM, 0, {std::string("fl 300000,33FFFF,44332211")}}};
     },
     "fl 300000"},
    {"an upload of a command line",
     [](const std::string& folder) {
         return std::vector<ServiceCallSpec>{{SYSCOM, 0, {"um 100000,1FFFFF," + folder + "/up.mot"}}};
     },
     "um 100000"},
    {"the fill service",
     [](const std::string&) {
         return std::vector<ServiceCallSpec>{svc(kFill, {0x300000u, 0x33FFFFu, 0x44332211u, 4u})};
     },
     kBefore},
    // The program runs for ever: only the STOP ends the wait.
    {"a wait of a command line",
     [](const std::string&) {
         return std::vector<ServiceCallSpec>{{INT, kSetPc, {host::test::kDuloMain}},
                                             {SYSCOM, 0, {std::string("g")}},
                                             {SYSCOM, 0, {std::string("wait")}}};
     },
     ">wait\n"},
};

INSTANTIATE_TEST_SUITE_P(Work, StopGivenBack, testing::ValuesIn(kWorks), [](const auto& info) {
    std::string name;
    for (const char c : std::string(info.param.name)) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    return name;
});

}  // namespace
}  // namespace qel::test::macro
