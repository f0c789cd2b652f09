// A client's raw block asks qelvarsim for a read, past the command layer:
// whether the client reads the answer back, in part, or leaves it in the
// link, every read the client makes after it gets its own bytes, and none
// waits out the link's time-out for an answer that was taken already.
#include "tests/host/automation/automation_fixture.h"

#include <QJsonDocument>

#include <chrono>
#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

namespace qel::host::automation::test {
namespace {
namespace raw_block_answer {

QJsonObject out(const QJsonObject& reply) { return reply.value("out").toObject(); }
int hr(const QJsonObject& reply) { return reply.value("hr").toInt(-1); }

struct Region {
    std::uint32_t address;
    int fill;
};
constexpr Region kAsked{0x300000, 0xA1};
constexpr Region kRead[] = {{0x310000, 0xB2}, {0x320000, 0xC3}, {0x330000, 0xD4}};

// The frame of a read of `size` bytes, as the core sends it.
std::string readFrame(std::uint32_t address, int size) {
    char frame[32];
    std::snprintf(frame, sizeof frame, "(41%06X0%04X)", address, unsigned(size));
    return frame;
}

struct Case {
    const char* name;
    int size;
    // The frame of the read, this many times over, in one block or cut in
    // two at `cut`.
    int frames;
    std::size_t cut;
    // A read of the client's own goes between the two pieces: the monitor
    // drops the frame it holds in part at that read's "(", and the rest is
    // no frame.
    bool readBetween;
    // What of the answers the client reads back: none (-1), a part, or all
    // of one ("(0", the bytes, two checksum digits and ")").
    int readBack;
    // Sent in front of the frames.
    const char* before = "";
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class RawBlockAnswerTest : public AutomationTargetTest, public ::testing::WithParamInterface<Case> {
protected:
    // Reads `r` and asserts that its own bytes came.
    void readsOwn(TestClient& c, const Region& r, int size) {
        SCOPED_TRACE(testing::Message() << "the read at " << std::hex << r.address);
        const QJsonObject reply = c.call("Get_Mem_Array", {qint64(r.address), size, 1});
        ASSERT_EQ(out(reply).value("ret").toInt(), 1) << QJsonDocument(reply).toJson().toStdString();
        const QJsonArray values = out(reply).value("values").toArray();
        ASSERT_EQ(values.size(), size);
        int own = 0;
        for (const QJsonValue& v : values) own += v.toInt() == r.fill;
        ASSERT_EQ(own, size) << "the read took another read's bytes, first " << values[0].toInt();
    }
};

TEST_P(RawBlockAnswerTest, TheReadsAfterItGetTheirOwnBytes) {
    const Case& test = GetParam();
    auto c = client();
    for (const Region& r : {kAsked, kRead[0], kRead[1], kRead[2]}) {
        const QJsonArray bytes = QJsonArray::fromVariantList(QVariantList(test.size, r.fill));
        const QJsonObject put = c->call("Put_Mem_Array", {qint64(r.address), test.size, 1, bytes});
        ASSERT_EQ(hr(put), 0) << QJsonDocument(put).toJson().toStdString();
    }
    std::string frames = test.before;
    for (int i = 0; i < test.frames; ++i) frames += readFrame(kAsked.address, test.size);
    std::vector<std::string> blocks{frames};
    if (test.cut > 0) blocks = {frames.substr(0, test.cut), frames.substr(test.cut)};
    const auto start = std::chrono::steady_clock::now();
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        if (i > 0 && test.readBetween) readsOwn(*c, kRead[2], test.size);
        const QByteArray block(blocks[i].data(), qsizetype(blocks[i].size()));
        ASSERT_EQ(out(c->call("SendBlock", {QString::fromLatin1(block.toBase64()), int(block.size())}))
                      .value("ret")
                      .toInt(),
                  1);
    }
    if (test.readBack > 0) {
        const QJsonObject received = c->call("ReceiveBlock", {test.readBack});
        ASSERT_EQ(out(received).value("ret").toInt(), 1) << QJsonDocument(received).toJson().toStdString();
        const QByteArray answer = QByteArray::fromBase64(out(received).value("data").toString().toLatin1());
        ASSERT_EQ(answer.size(), test.readBack);
        EXPECT_EQ(answer.left(3), QByteArray("(0") + char(kAsked.fill)) << "the answer to the block came back";
    }
    // Each read twice over, in turn: every one gets its own region's bytes.
    for (int round = 0; round < 2; ++round) {
        for (const Region& r : kRead) {
            SCOPED_TRACE(testing::Message() << "round " << round);
            ASSERT_NO_FATAL_FAILURE(readsOwn(*c, r, test.size));
        }
    }
    // The fixture's time-out is 5 s; seven healthy reads take milliseconds.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5))
        << "a read waited out the link's time-out for an answer that was never to come";
}

INSTANTIATE_TEST_SUITE_P(Answers, RawBlockAnswerTest,
                         ::testing::Values(Case{"LeftInOneRead", 16, 1, 0, false, -1},
                                           Case{"LeftSplitOverReads", 4096, 1, 0, false, -1},
                                           Case{"TwoFramesInOneBlock", 16, 2, 0, false, -1},
                                           Case{"OneFrameInTwoBlocks", 16, 1, 6, false, -1},
                                           Case{"AFrameCutByARead", 16, 1, 6, true, -1},
                                           Case{"ReadBackWhole", 16, 1, 0, false, 16 + 5},
                                           Case{"ReadBackInPart", 4096, 1, 0, false, 3},
                                           // The synchronisation mark, which the monitor answers "!".
                                           Case{"AMarkAndAFrame", 16, 1, 0, false, -1, "!"},
                                           Case{"AMarkAlone", 16, 0, 0, false, -1, "!"},
                                           // A download of the two bytes ")(" elsewhere, answered by
                                           // one text reply: its data hold frame marks.
                                           Case{"ADownloadWithFrameMarksInItsData", 16, 0, 0, false, -1,
                                                "(0B3401000002)(AF.)"}),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

}  // namespace raw_block_answer
}  // namespace
}  // namespace qel::host::automation::test
