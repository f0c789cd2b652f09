// The fixed-pitch font of the lists and views on a desktop whose "monospace"
// is a proportional face: a fontconfig configuration of the test's own maps
// it to DejaVu Sans and reads only the system's font folders, so neither the
// user's fonts nor the machine's aliases decide what the test sees.
#include "host/frame/views/fixed_font.h"
#include "host/frame/views/font_description.h"
#include "platform/system/temporary_files.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>

#include <cstdlib>
#include <cstring>
#include <fstream>

namespace {

using namespace qel::host;

// Eight of the narrowest and the widest glyphs: one width when the columns of
// a list line up, measured as a user sees them.
bool drawsOneWidth(const QFont& font) {
    const QFontMetrics metrics(font);
    const int narrow = metrics.horizontalAdvance(QStringLiteral("iiiiiiii"));
    return narrow > 0 && narrow == metrics.horizontalAdvance(QStringLiteral("WWWWWWWW")) &&
           narrow == metrics.horizontalAdvance(QStringLiteral("00000000"));
}

TEST(FixedPitchFont, DesktopMonospaceIsProportionalHere) {
    // Without this the tests below would not show the chooser's fallback.
    EXPECT_FALSE(drawsOneWidth(QFontDatabase::systemFont(QFontDatabase::FixedFont)));
    EXPECT_FALSE(drawsOneWidth(QFont(QStringLiteral("monospace"))));
}

TEST(FixedPitchFont, ChosenFontDrawsOneWidth) {
    const QFont chosen = fixedPitchFont();
    EXPECT_TRUE(drawsOneWidth(chosen)) << chosen.family().toStdString();
    EXPECT_TRUE(hasEqualAdvances(chosen));
    // The size stays the desktop's fixed font's.
    EXPECT_EQ(chosen.pointSizeF(), QFontDatabase::systemFont(QFontDatabase::FixedFont).pointSizeF());
}

qel::FontDescription describe(const char* face, std::uint8_t pitchAndFamily) {
    qel::FontDescription description;
    std::strncpy(description.faceName, face, sizeof description.faceName - 1);
    description.height = -13;
    description.weight = 400;
    description.pitchAndFamily = pitchAndFamily;
    return description;
}

qel::FontDescription describeSized(const char* face, std::int32_t height) {
    qel::FontDescription description = describe(face, 0x31);
    description.height = height;
    return description;
}

TEST(FixedPitchFont, FixedPitchDescriptionsDrawOneWidth) {
    const struct {
        const char* what;
        qel::FontDescription description;
    } cases[] = {
        {"the core's stock face", describe("Monospace", 0x31)},
        {"a face not installed", describe("No Such Face Mono", 0x31)},
        {"no face", describe("", 0x31)},
        {"a monospaced face", describe("DejaVu Sans Mono", 0x31)},
        {"the views' default", defaultViewFont()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QFont font = fontFromDescription(c.description);
        EXPECT_TRUE(drawsOneWidth(font)) << font.family().toStdString();
        EXPECT_EQ(descriptionFromFont(font).height, c.description.height);
    }
    EXPECT_EQ(fontFromDescription(describe("DejaVu Sans Mono", 0x31)).family(),
              QStringLiteral("DejaVu Sans Mono"));
}

TEST(FixedPitchFont, DescriptionsSayWhetherTheFontDrawsOneWidth) {
    const QFont proportional(QStringLiteral("DejaVu Sans"));
    ASSERT_FALSE(drawsOneWidth(proportional));
    EXPECT_EQ(descriptionFromFont(proportional).pitchAndFamily & 1, 0);
    EXPECT_EQ(fontFromDescription(describe("DejaVu Sans", 0)).family(), QStringLiteral("DejaVu Sans"));
    EXPECT_EQ(descriptionFromFont(fixedPitchFont()).pitchAndFamily & 1, 1);
    // A font asked for by name is not flagged fixed-pitch; its glyphs decide.
    QFont unflagged(QStringLiteral("DejaVu Sans Mono"));
    ASSERT_FALSE(unflagged.fixedPitch());
    EXPECT_EQ(descriptionFromFont(unflagged).pitchAndFamily & 1, 1);
}

// A size chosen is the size drawn and the size given back; the heights are
// those of a 96-dot-per-inch screen, where 9 points are 12 pixels high.
TEST(FontDescriptionSize, APointSizeGoesToItsHeightAndBack) {
    const struct {
        int points;
        std::int32_t height;
    } sizes[] = {{6, -8}, {7, -9}, {8, -11}, {9, -12}, {10, -13}, {11, -15}, {12, -16},
                 {14, -19}, {16, -21}, {20, -27}, {28, -37}, {36, -48}, {48, -64}, {72, -96}};
    int previousHeight = 0;
    for (const auto& size : sizes) {
        SCOPED_TRACE(size.points);
        const QFont chosen(QStringLiteral("DejaVu Sans Mono"), size.points);
        const qel::FontDescription description = descriptionFromFont(chosen);
        EXPECT_EQ(description.height, size.height);
        const QFont drawn = fontFromDescription(description);
        EXPECT_EQ(drawn.pointSize(), size.points);
        EXPECT_EQ(descriptionFromFont(drawn).height, size.height);
        // A larger size draws taller.
        EXPECT_GT(QFontMetrics(drawn).height(), previousHeight);
        previousHeight = QFontMetrics(drawn).height();
    }
    // The cell height of the core's stock font stands for the same size.
    EXPECT_EQ(fontFromDescription(describeSized("Monospace", 12)).pointSize(), 9);
}

// A face the font database knows is drawn as named, the fixed-pitch flag
// notwithstanding (a panel's text read back from its file carries the flag);
// only a face that is not there gives way to the fixed-pitch font.
TEST(FixedPitchFont, AnInstalledFaceIsKeptWhateverItsPitch) {
    for (const char* face : {"DejaVu Sans", "DejaVu Serif", "Sans Serif"})
        EXPECT_FALSE(drawsOneWidth(fontFromDescription(describe(face, 0x31)))) << face;
    EXPECT_TRUE(drawsOneWidth(fontFromDescription(describe("FixedSys", 0x31))));
}

// Only the system's font folders; "monospace" strongly bound to a
// proportional family, as a desktop with an odd font package may have it.
void writeConfiguration(const std::filesystem::path& folder) {
    std::ofstream(folder / "fonts.conf") << R"(<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "fonts.dtd">
<fontconfig>
  <dir>/usr/share/fonts</dir>
  <dir>/usr/local/share/fonts</dir>
  <cachedir>)" << (folder / "cache").string() << R"(</cachedir>
  <cachedir>/var/cache/fontconfig</cachedir>
  <match target="pattern">
    <test name="family"><string>monospace</string></test>
    <edit name="family" mode="assign" binding="strong"><string>DejaVu Sans</string></edit>
  </match>
</fontconfig>
)";
}

}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    const qel::system::TemporaryFolder folder("qelvar-fonts-");
    writeConfiguration(folder.path());
    ::setenv("FONTCONFIG_FILE", (folder.path() / "fonts.conf").c_str(), 1);
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication application(argc, argv);
    return RUN_ALL_TESTS();
}
