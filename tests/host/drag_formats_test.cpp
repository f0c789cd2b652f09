/*
 * Checks what a drag carries: an address record and plain text, placed side by side in one
 * QMimeData and read back independently. The writers and readers return 1 on success and 0 on
 * refusal, and a refused address read leaves the caller's variables as they were. The record
 * travels under its own MIME type, which a format number also leads to.
 */
#include "host/frame/dragdrop/addr_record.h"
#include "host/frame/dragdrop/clip_formats.h"
#include "host/frame/dragdrop/drag_formats.h"

#include <gtest/gtest.h>

#include <QMimeData>

namespace {

TEST(DragFormats, AddrRoundTripKeepsTextBeside) {
    QMimeData data;
    ASSERT_EQ(Cache_GlobalData_Text(&data, "0x1000 range"), 1);
    ASSERT_EQ(Cache_GlobalData_Addr(&data, 5, 0x1000, 0x1000), 1);

    std::uint32_t kind = 0, first = 0, last = 0;
    ASSERT_EQ(Get_GlobalData_Addr(&data, &kind, &first, &last), 1);
    EXPECT_EQ(kind, 5u);
    EXPECT_EQ(first, 0x1000u);
    EXPECT_EQ(last, 0x1000u);
    // A range of one address still covers one address.
    EXPECT_EQ((qel::host::AddrRecord{kind, first, last}.length()), 1u);
    EXPECT_EQ((qel::host::AddrRecord{4, 0x20, 0x20}.length()), 1u);
    // Both ends count: 0x2F - 0x20 + 1 = 16.
    EXPECT_EQ((qel::host::AddrRecord{5, 0x20, 0x2F}.length()), 16u);

    QString text;
    ASSERT_EQ(Get_GlobalData_Text(&data, &text), 1);
    EXPECT_EQ(text, "0x1000 range");
    // The record is little-endian on the wire, whatever the host.
    const QByteArray raw = data.data(QString::fromLatin1(qel::host::kAddrMimeType.data()));
    // Three 32-bit fields, kind, first and last, so 0x1000 becomes 00 10 00 00. The length 12 is
    // given because the literal holds zero bytes.
    EXPECT_EQ(raw, QByteArray("\x05\0\0\0\x00\x10\0\0\x00\x10\0\0", 12));
}

TEST(DragFormats, TextOnlyDropFromAnotherProgram) {
    QMimeData data;
    // Length 17 takes in the zero and the 7 characters after it; the reader ends the text at the
    // zero.
    data.setData("text/plain", QByteArray("main.c:12\0garbage", 17));
    std::uint32_t kind = 7, first = 7, last = 7;
    EXPECT_EQ(Get_GlobalData_Addr(&data, &kind, &first, &last), 0);
    EXPECT_EQ(kind, 7u);
    QString text;
    ASSERT_EQ(Get_GlobalData_Text(&data, &text), 1);
    EXPECT_EQ(text, "main.c:12");

    QMimeData empty;
    EXPECT_EQ(Get_GlobalData_Text(&empty, &text), 0);
}

TEST(DragFormats, RecordOfWrongSizeIsRefused) {
    const QString type = QString::fromLatin1(qel::host::kAddrMimeType.data());
    // A record is exactly 12 bytes; a longer one is refused too, not cut to fit.
    for (int size : {0, 11, 13, 16}) {
        QMimeData data;
        data.setData(type, QByteArray(size, '\x01'));
        std::uint32_t kind = 9, first = 9, last = 9;
        EXPECT_EQ(Get_GlobalData_Addr(&data, &kind, &first, &last), 0) << size;
        EXPECT_EQ(first, 9u) << size;
    }
}

TEST(DragFormats, FormatNumberOnlyForIndexZero) {
    const std::uint32_t number = GetPClipFormat(0);
    EXPECT_GE(number, 0xC000u);
    EXPECT_EQ(GetPClipFormat(0), number);
    EXPECT_EQ(qel::host::clipFormatMimeType(number), qel::host::kAddrMimeType);
    EXPECT_EQ(GetPClipFormat(1), 0u);
    // 0 is also what index 1 gave above, and it leads to no type.
    EXPECT_EQ(qel::host::clipFormatMimeType(0), "");
}

TEST(DragFormats, NullDataIsRefused) {
    EXPECT_EQ(Cache_GlobalData_Text(nullptr, "x"), 0);
    EXPECT_EQ(Cache_GlobalData_Addr(nullptr, 4, 1, 1), 0);
    std::uint32_t v = 0;
    EXPECT_EQ(Get_GlobalData_Addr(nullptr, &v, &v, &v), 0);
    QString text;
    EXPECT_EQ(Get_GlobalData_Text(nullptr, &text), 0);
}

}  // namespace
