/*
 * Exercises the P_ file and console functions as a caller would: open with a mode string, read
 * items, close, and compare with bytes written by the standard library. The file tests each work
 * in a temporary folder of their own. The modes decide whether line ends and byte 26 are
 * translated, and the sizes are chosen to cross the 65536-byte blocks. The console test installs a
 * recording user interface and looks at the boxes that P_printf and P_exit raise.
 */
#include "core/api/p.h"
#include "platform/ui/recording_ui_services.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

class PortableFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() /
               ("qel_pfile_" + std::to_string(::getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    std::string write(const std::string& name, const std::string& bytes) {
        const auto path = (dir_ / name).string();
        // Binary mode, so the carriage returns and byte 26 reach the disk exactly as the test
        // gives them.
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }

    // Reads the whole file one byte at a time.
    static std::string readAll(const std::string& path, const char* mode) {
        PFileRecord* file = P_fopen(path.c_str(), mode);
        EXPECT_NE(file, nullptr);
        if (!file) return {};
        std::string out;
        char c;
        while (P_fread(&c, 1, 1, file) == 1) out.push_back(c);
        EXPECT_EQ(P_fclose(file), 0);
        return out;
    }

    fs::path dir_;
};

TEST_F(PortableFileTest, TextAndBinaryModesDeliverLineEndsAndEndMarksDifferently) {
    // The literal is split after \x1a because c and d are hexadecimal digits and would otherwise
    // be read as part of the escape. The mode "RB" shows that the letters count in either case.
    struct Case {
        std::string bytes;
        const char* mode;
        std::string expected;
    } cases[] = {
        {"a\r\nb", "r", "a\nb"},
        {"a\r\nb", "rb", "a\r\nb"},
        {"a\rb", "r", "a\rb"},           // a lone carriage return stays
        {"ab\r", "r", "ab\r"},           // also at the very end
        {"ab\x1a" "cd", "r", "ab"},      // byte 26 ends a text file
        {"ab\x1a" "cd", "RB", "ab\x1a" "cd"},
    };
    for (const auto& c : cases) {
        const auto path = write("f.txt", c.bytes);
        EXPECT_EQ(readAll(path, c.mode), c.expected) << "mode " << c.mode;
    }
}

TEST_F(PortableFileTest, ReadsAcrossBlockRefillsAndCountsWholeItems) {
    std::string bytes(65536 * 2 + 100, '\0');
    // The second term makes the blocks differ. 7 * 65536 is a multiple of 256, so i * 7 alone
    // would repeat exactly from block to block, and a block delivered twice or out of order would
    // go unnoticed.
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = char(i * 7 + i / 65536);
    const auto path = write("big.bin", bytes);
    PFileRecord* file = P_fopen(path.c_str(), "rb");
    ASSERT_NE(file, nullptr);
    std::vector<char> got(bytes.size() + 16);
    // 131172 bytes = 32793 items of 4 bytes; the last request ends short.
    EXPECT_EQ(P_fread(got.data(), 4, 40000, file), 32793u);
    EXPECT_EQ(std::string(got.data(), bytes.size()), bytes);
    EXPECT_EQ(P_fread(got.data(), 1, 1, file), 0u);
    EXPECT_EQ(P_fclose(file), 0);

    const auto small = write("ten", "0123456789");
    file = P_fopen(small.c_str(), "rb");
    ASSERT_NE(file, nullptr);
    // Ten bytes hold two whole items of 4. The result counts those only, though the two bytes left
    // over are copied to the buffer as well.
    EXPECT_EQ(P_fread(got.data(), 4, 5, file), 2u);
    EXPECT_EQ(std::string(got.data(), 10), "0123456789");  // the partial item stays
    EXPECT_EQ(P_fclose(file), 0);
}

TEST_F(PortableFileTest, WriteCreatesOrEmptiesAndAppendKeepsTheContent) {
    const auto path = write("out.txt", "old content");
    PFileRecord* file = P_fopen(path.c_str(), "w");
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(P_fclose(file), 0);
    EXPECT_TRUE(fs::exists(path));
    EXPECT_EQ(fs::file_size(path), 0u);

    const auto fresh = (dir_ / "new.txt").string();
    file = P_fopen(fresh.c_str(), "a");
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(P_fclose(file), 0);
    EXPECT_TRUE(fs::exists(fresh));

    // Longer than one block of 65536 bytes, so the content must survive an append open beyond the
    // first block too.
    const std::string kept(70000, 'k');
    const auto existing = write("keep.txt", kept);
    file = P_fopen(existing.c_str(), "a");
    ASSERT_NE(file, nullptr);
    char c;
    EXPECT_EQ(P_fread(&c, 1, 1, file), 0u);  // an append file sits at its end
    EXPECT_EQ(P_fclose(file), 0);
    std::ifstream in(existing, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), kept);
}

TEST_F(PortableFileTest, RefusedOpensLeaveNothingBehind) {
    const auto path = write("x", "x");
    EXPECT_EQ(P_fopen(path.c_str(), "b"), nullptr);  // no access letter
    EXPECT_EQ(P_fopen((dir_ / "missing").c_str(), "r"), nullptr);
    EXPECT_EQ(P_fopen((dir_ / "no/such/dir/f").c_str(), "w"), nullptr);
    EXPECT_EQ(P_fopen(std::string(300, 'p').c_str(), "w"), nullptr);  // path too long
    EXPECT_EQ(P_fopen(nullptr, "r"), nullptr);
    EXPECT_EQ(P_fclose(nullptr), 1);
    char c;
    // Not null, yet no usable record either: the call has to recognise this value and answer 0
    // without following the pointer.
    EXPECT_EQ(P_fread(&c, 1, 1, reinterpret_cast<PFileRecord*>(-1)), 0u);
}

TEST(PortableConsole, PrintfShowsATextCutToItsBufferAndExitReturns) {
    const auto ui = std::make_shared<qel::ui::RecordingUiServices>();
    qel::ui::installUiServices(ui);
    const std::string huge(5000, 'h');
    // The text is cut to 1023 characters, and the result is the length shown, not the 5002 the
    // full text would have. The "=5" at the end is lost.
    EXPECT_EQ(P_printf("%s=%d", huge.c_str(), 5), 1023);
    EXPECT_EQ(P_printf("unknown command %s", "9F"), 18);
    // Shows the code in a box and comes back to the caller; the process does not end.
    EXPECT_EQ(P_exit(-3), 1);
    // The recorder stays readable after it is uninstalled, because ui still shares ownership of
    // it.
    qel::ui::installUiServices(nullptr);

    const auto boxes = ui->callsOf(qel::ui::UiCall::Kind::MessageBox);
    ASSERT_EQ(boxes.size(), 3u);
    EXPECT_EQ(boxes[0].title, "printf(...)");
    EXPECT_EQ(boxes[0].text, std::string(1023, 'h'));
    EXPECT_EQ(boxes[1].text, "unknown command 9F");
    EXPECT_EQ(boxes[2].title, "exit(...)");
    EXPECT_EQ(boxes[2].text, "-3");
    // One beep for each box, the one from P_exit included.
    EXPECT_EQ(ui->beeps(), 3);
}

}  // namespace
