/*
 * Exercises the drop-down lists of the address boxes: labels, sources, functions, history and
 * bitmaps. MakeList() selects a kind and gathers its entries, from the loaded program, the profile
 * or caches that all boxes share. A box's hook holds the full list, which can be filled while the
 * visible box is still empty; OnDropDown() then copies it over. Because the caches and the history
 * outlive a box, the fixture empties them around each test. Tests that need symbols compile and
 * load a small 32-bit program first, and fail if that cannot be done.
 */
#include "host/frame/controls/vq_combo_box.h"
#include "host/frame/profile/profile_functions.h"
#include "program_fixture.h"
#include "qt_application_fixture.h"
#include "tests/host/host_fixture.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QLineEdit>
#include <QPainter>
#include <QStyleOptionViewItem>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>

namespace qel::host::test {
namespace {

// The entries the box itself holds now, which can be fewer than those fullList() finds in its
// hook.
QStringList items(const QComboBox& box) {
    QStringList texts;
    for (int i = 0; i < box.count(); ++i) texts.append(box.itemText(i));
    return texts;
}

QStringList fullList(CVqComboBox& box) {
    QStringList texts;
    for (const std::string& s : box.Hook().List().full) texts.append(QString::fromStdString(s));
    return texts;
}

class ComboBoxTest : public HostTest {
protected:
    // The lists and the history belong to the class, not to a box, so entries left by another test
    // would otherwise show up here. The host is set up first, then the Qt application, which must
    // exist before any widget is made.
    void SetUp() override {
        HostTest::SetUp();
        ensureQApplication();
        CVqComboBox::ClearList();
        CVqComboBox::Caches().m_MRU = LabelHistory();
    }
    void TearDown() override {
        CVqComboBox::ClearList();
        CVqComboBox::Caches().m_MRU = LabelHistory();
        HostTest::TearDown();
    }
    // Five global labels and two local ones in one unit.
    bool loadLabels() {
        // buildProgram() returns an empty path when it could not produce a program. That becomes
        // false here, so callers can tell a missing compiler from a wrong list.
        const std::string elf = buildProgram(
            folder_.path(),
            {{"main.c", "int alpha(void) { return 1; }\nint beta(void) { return 2; }\n"
                        "int gamma(void) { return 3; }\nint delta(void) { return 4; }\n"
                        "static int hidden(void) { return 5; }\nstatic int quiet(void) { return 6; }\n"
                        "int main(void) { return alpha() + beta() + gamma() + delta() + hidden() + quiet(); }\n"}});
        return !elf.empty() && loadProgram(core_.get(), elf);
    }
    // The null file name selects the application's profile, where the boxes look up their
    // settings.
    void set(const char* section, const char* key, const char* value) {
        AfxWriteProfileString(section, key, value, nullptr);
    }
};

TEST_F(ComboBoxTest, DisabledListsLeaveTheBoxAsItWas) {
    set("OTHER", "bEnableList", "0");
    CVqComboBox box;
    box.addItem("kept");
    box.setEditText("typed");
    // MakeList() still returns 1 when lists are disabled, so the result does not tell whether
    // anything was filled. ListKind() staying at -1 does.
    EXPECT_EQ(box.MakeList(CVqComboBox::kLabels), 1);
    EXPECT_EQ(items(box), QStringList({"kept"}));
    EXPECT_EQ(box.ListKind(), -1);
}

TEST_F(ComboBoxTest, LabelsAreCachedForLaterBoxes) {
    if (!loadLabels()) FAIL() << "gcc -m32 is not usable here";
    CVqComboBox first;
    ASSERT_EQ(first.MakeList(CVqComboBox::kLabels), 1);
    const QStringList labels = items(first);
    for (const char* name : {"alpha", "beta", "gamma", "delta", "main", "hidden", "quiet"})
        EXPECT_TRUE(labels.contains(name)) << name;
    EXPECT_EQ(fullList(first), labels);
    // The first box fills its own list, its hook and the shared cache with the same entries in the
    // same order.
    EXPECT_EQ(CVqComboBox::Caches().m_listLabel, labels);

    // A later box starts empty and gets the same entries when dropped down.
    CVqComboBox second;
    second.MakeList(CVqComboBox::kLabels);
    // With the cache filled, MakeList() leaves the visible list empty and the entries appear only
    // on drop-down.
    EXPECT_EQ(second.count(), 0);
    second.Hook().OnDropDown();
    EXPECT_EQ(items(second), labels);
    CVqComboBox third;
    third.MakeList(CVqComboBox::kLabels);
    third.show();
    // This box is never dropped down, yet typing "gam" completes to "gamma", so completion does
    // not depend on the list having been opened.
    QTest::keyClicks(third.lineEdit(), "gam");
    EXPECT_EQ(third.currentText(), "gamma");
    saveScreenshot(third, "address-combo.png");
}

TEST_F(ComboBoxTest, SourcesCarryTheirUnitAndFunctionsTheirIds) {
    if (!loadLabels()) FAIL() << "gcc -m32 is not usable here";
    CVqComboBox sources;
    sources.MakeList(CVqComboBox::kSources);
    ASSERT_GE(sources.count(), 1);
    EXPECT_TRUE(items(sources).filter("main.c").size() >= 1);
    // Source entries carry their unit number in the hook's second data column, and the first stays
    // unused. Functions do the reverse.
    EXPECT_TRUE(sources.Hook().List().useB);
    EXPECT_FALSE(sources.Hook().List().useA);
    // The unit number stored with the first source entry is what kFunctions needs below to know
    // whose functions to list.
    const std::uint32_t unit = sources.itemData(0).toUInt();
    EXPECT_EQ(sources.Hook().List().dataB.front(), unit);
    // A later box of the kind fills again and feeds its hook from the cache.
    CVqComboBox again;
    again.MakeList(CVqComboBox::kSources);
    EXPECT_EQ(items(again), items(sources));
    EXPECT_EQ(again.Hook().List().dataB, sources.Hook().List().dataB);

    CVqComboBox functions;
    functions.MakeList(CVqComboBox::kFunctions, unit);
    const QStringList names = items(functions);
    for (const char* name : {"alpha", "beta", "hidden", "main"})
        EXPECT_TRUE(names.contains(name)) << name;
    EXPECT_TRUE(functions.Hook().List().useA);
    // The hook's ids run parallel to the box's entries, so the sizes are compared before the loop
    // indexes both.
    ASSERT_EQ(functions.Hook().List().dataA.size(), std::size_t(functions.count()));
    for (int i = 0; i < functions.count(); ++i)
        EXPECT_EQ(functions.Hook().List().dataA[std::size_t(i)], functions.itemData(i).toUInt());
}

TEST_F(ComboBoxTest, LabelDisplaySettings) {
    if (!loadLabels()) FAIL() << "gcc -m32 is not usable here";
    set("AddressCombobox", "DisplayItems", "0");
    CVqComboBox none;
    none.MakeList(CVqComboBox::kLabels);
    EXPECT_EQ(none.count(), 0);
    EXPECT_TRUE(CVqComboBox::Caches().m_listLabel.isEmpty());  // not cached: the next box tries again

    set("AddressCombobox", "DisplayItems", "1");
    set("AddressCombobox", "DisplayItemsCount", "3");
    CVqComboBox three;
    three.MakeList(CVqComboBox::kLabels);
    ASSERT_EQ(three.count(), 3);
    for (const QString& label : items(three))
        EXPECT_FALSE(label == "hidden" || label == "quiet") << label.toStdString();
}

TEST_F(ComboBoxTest, ANewCurrentObjectEmptiesOnlyTheSymbolCaches) {
    auto& caches = CVqComboBox::Caches();
    caches.m_listLabel = {"stale_label"};
    caches.m_listFile = {"main.c"};
    // The address of the caches serves only as a pointer that cannot equal the core's current
    // object. MakeList() sees the difference and drops the label cache, while the source file
    // cache survives and feeds this box without a program loaded.
    caches.m_lpszScope = &caches;  // an object other than the core's current one
    CVqComboBox box;
    box.MakeList(CVqComboBox::kCSourceFiles);
    EXPECT_TRUE(caches.m_listLabel.isEmpty());
    EXPECT_EQ(caches.m_listFile, QStringList({"main.c"}));
    EXPECT_EQ(fullList(box), QStringList({"main.c"}));
}

TEST_F(ComboBoxTest, HistoryZerosPrefixesSavingAndDeleting) {
    set("LabelHistory", "str0", "older");
    set("LabelHistory", "str1", "1234");
    CVqComboBox box;
    box.MakeList(CVqComboBox::kHistory);
    // The profile's highest key ends in front.
    EXPECT_EQ(items(box), QStringList({"1234", "older"}));
    // Leading zeros are stripped before a text is stored, but a zero that starts a "0x" prefix is
    // kept: "000F0000" becomes "F0000" and "0x1000" stays. "00x7" does not begin with "0x", so it
    // loses both zeros and becomes "x7". "000" has nothing left and adds no entry.
    for (const char* typed : {"000F0000", "0x1000", "000", "00x7"}) {
        box.setEditText(typed);
        box.AddMRU();
    }
    // The list is built again from the history, newest first, with the profile's two entries
    // behind the typed ones.
    box.MakeList(CVqComboBox::kHistory);
    EXPECT_EQ(items(box), QStringList({"x7", "0x1000", "F0000", "1234", "older"}));

    // Delete on an entry of the open list while the field is empty.
    box.setEditText("");
    box.showPopup();
    box.view()->setCurrentIndex(box.model()->index(0, 0));
    QTest::keyClick(box.view(), Qt::Key_Delete);
    EXPECT_EQ(items(box), QStringList({"0x1000", "F0000", "1234", "older"}));
    box.hidePopup();

    // The field must hold some text, since a box destroyed with an empty field saves nothing, as
    // the next test shows. "F0000" is already in the history and keeps its place when saved.
    box.setEditText("F0000");
    box.OnDestroy();
    // "older" does not evaluate as a number; the deleted entry stays deleted.
    EXPECT_EQ(AfxGetProfileString("LabelHistory", "str0", "-"), "0x1000");
    EXPECT_EQ(AfxGetProfileString("LabelHistory", "str1", "-"), "F0000");
    EXPECT_EQ(AfxGetProfileString("LabelHistory", "str2", "-"), "1234");
    EXPECT_EQ(AfxGetProfileString("LabelHistory", "str3", "-"), "-");
}

TEST_F(ComboBoxTest, EmptyTextSavesNoHistoryAndWideListsGetAnExtent) {
    set("LabelHistory", "str0", "4000");
    {
        CVqComboBox box;
        // 3000 letters are far wider than the limit of 128 W's: even if an A had a twentieth of a
        // W's width, they would take up 150. The dropped list stops at the limit, and the
        // horizontal extent covers the rest by scrolling.
        box.setEditText(QString(3000, 'A'));
        box.AddMRU();
        box.MakeList(CVqComboBox::kHistory);
        const int limit = 128 * box.fontMetrics().horizontalAdvance('W');
        EXPECT_EQ(box.DroppedWidth(), limit);
        EXPECT_GT(box.HorizontalExtent(), limit);
        EXPECT_EQ(box.HorizontalExtent(), box.WidestEntry());
        // Emptied before the scope ends, so that destroying the box leaves the profile alone:
        // "4000" is still the only saved entry, although AddMRU() ran.
        box.setEditText("");
    }
    EXPECT_EQ(AfxGetProfileString("LabelHistory", "str0", "-"), "4000");
    EXPECT_EQ(AfxGetProfileString("LabelHistory", "str1", "-"), "-");
}

TEST_F(ComboBoxTest, InPlaceBoxCommitsAndEnds) {
    CInPlaceVqComboBox box;
    QSignalSpy spy(&box, &CInPlaceVqComboBox::notifyParent);
    box.show();
    QTest::keyClick(&box, Qt::Key_Return);
    QTest::keyClick(&box, Qt::Key_Escape);
    // Two keys give three notifications: Return commits and then ends the edit, while Escape only
    // ends it.
    ASSERT_EQ(spy.size(), 3);
    EXPECT_EQ(spy[0][0].toUInt(), CInPlaceVqComboBox::kCommitMessage);
    EXPECT_EQ(spy[1][0].toUInt(), CInPlaceVqComboBox::kEndMessage);
    EXPECT_EQ(spy[2][0].toUInt(), CInPlaceVqComboBox::kEndMessage);
}

TEST_F(ComboBoxTest, BitmapEntriesShowTheirImageWithAFrameWhenSelected) {
    // Three images of 40 x 10: red, green, blue.
    QPixmap strip(40, 30);
    QPainter painter(&strip);
    painter.fillRect(0, 0, 40, 10, Qt::red);
    painter.fillRect(0, 10, 40, 10, Qt::green);
    painter.fillRect(0, 20, 40, 10, Qt::blue);
    // Painting must be finished before the strip is handed to the box.
    painter.end();
    CVqComboBox box;
    // A null pixmap is refused with 0. The real strip is 30 high, so three entries get 10 rows
    // each, which is the height the size hint reports.
    EXPECT_EQ(box.MakeBitmapList(QPixmap(), 3), 0);
    ASSERT_EQ(box.MakeBitmapList(strip, 3), 1);
    ASSERT_EQ(box.count(), 3);
    QAbstractItemDelegate* delegate = box.view()->itemDelegate();
    QStyleOptionViewItem option;
    EXPECT_EQ(delegate->sizeHint(option, box.model()->index(1, 0)), QSize(40, 10));

    for (const bool selected : {false, true}) {
        QImage image(40, 10, QImage::Format_RGB32);
        // White occurs in none of the three images, so a pixel the delegate failed to paint would
        // not pass for blue.
        image.fill(Qt::white);
        QPainter target(&image);
        option.rect = QRect(0, 0, 40, 10);
        option.state = selected ? QStyle::State_Selected : QStyle::State_None;
        delegate->paint(&target, option, box.model()->index(2, 0));
        target.end();
        EXPECT_EQ(image.pixelColor(20, 5), QColor(Qt::blue)) << selected;
        // The frame is the image inverted.
        EXPECT_EQ(image.pixelColor(0, 0), selected ? QColor(255, 255, 0) : QColor(Qt::blue));
        // Inverting blue (0, 0, 255) gives (255, 255, 0). At mid-height the left edge is inverted
        // at x = 1 but not at x = 2, so the frame is two pixels wide there.
        EXPECT_EQ(image.pixelColor(1, 5), selected ? QColor(255, 255, 0) : QColor(Qt::blue));
        EXPECT_EQ(image.pixelColor(2, 5), QColor(Qt::blue)) << selected;
    }
}

}  // namespace
}  // namespace qel::host::test
