// Golden transcripts: one script per group of commands, run through the
// build's libraries against the simulated target with a gcc -m32 program
// loaded, the script console's text compared with a reviewed file.
//
// Layout-dependent values are written ${symbol} (the symbol's address) and
// ${folder} (the working folder) in scripts and transcripts. With
// QELVAR_REWRITE_TRANSCRIPTS set, the transcripts are written anew for review
// instead of compared.
#include "transcript_session.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace qel::test {
namespace {

const std::filesystem::path kSources = QEL_TRANSCRIPT_DIR;

struct Group {
    const char* name;
    // Files the script makes in the working folder, compared with
    // golden/<group>.<file>.
    std::vector<std::string> files = {};
};

void PrintTo(const Group& group, std::ostream* out) {
    *out << group.name;
}

class TranscriptTest : public ::testing::TestWithParam<Group> {};

TEST_P(TranscriptTest, ConsoleTextMatchesTheReviewedTranscript) {
    const Group& group = GetParam();
    const std::string core = QELVAR_LIB_DIR "/libqelvardll.so";
    const std::string missing = TranscriptSession::missingName(core);
    ASSERT_TRUE(missing.empty()) << "the core does not export " << missing;
    TranscriptSession session;
    std::string why;
    if (!session.start(core, why)) {
        FAIL() << why;
    }
    for (const auto& file : std::filesystem::directory_iterator(kSources / "scripts")) {
        if (file.is_regular_file()) session.provide(file.path());
    }
    std::filesystem::create_directories(session.folder() / "lib");
    for (const auto& file : std::filesystem::directory_iterator(kSources / "scripts" / "lib")) {
        std::filesystem::copy_file(file.path(), session.folder() / "lib" / file.path().filename());
    }

    const std::string script = readText(kSources / "scripts" / (std::string(group.name) + ".scr"));
    const std::string transcript = session.runScript(std::string(group.name) + ".scr");
    const auto golden = kSources / "golden" / (std::string(group.name) + ".txt");
    const bool rewrite = std::getenv("QELVAR_REWRITE_TRANSCRIPTS") != nullptr;
    if (rewrite) std::ofstream(golden) << session.unfill(transcript, script);
    for (const auto& file : group.files) {
        const auto made = session.folder() / file;
        const auto expected = kSources / "golden" / (std::string(group.name) + "." + file);
        EXPECT_TRUE(std::filesystem::exists(made)) << made;
        if (rewrite) {
            std::ofstream(expected) << session.unfill(readText(made), script);
        } else {
            EXPECT_EQ(readText(made), session.fill(readText(expected))) << file;
        }
    }
    if (rewrite) GTEST_SKIP() << "rewrote " << golden;
    ASSERT_TRUE(std::filesystem::exists(golden)) << golden;
    EXPECT_EQ(transcript, session.fill(readText(golden)));
}

std::vector<Group> groups() {
    std::vector<Group> all;
    for (const char* name :
         {"syntax", "aliases", "macros", "settings", "memory", "nesting", "quit", "control", "dumps",
          "registers", "breaks"}) {
        all.push_back({name});
    }
    all.push_back({"files", {"session.log", "exec.txt"}});
    return all;
}

INSTANTIATE_TEST_SUITE_P(Groups, TranscriptTest, ::testing::ValuesIn(groups()), [](const auto& info) {
    return std::string(info.param.name);
});

}  // namespace
}  // namespace qel::test
