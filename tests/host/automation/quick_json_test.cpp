// The quick reader and writers against the JSON document they stand in for:
// peers compare reply bytes, so every shape must come out identical, and a
// request must read the same whichever way it is read.
#include "host/frame/automation/automation_method_table.h"
#include "host/frame/automation/json_codec.h"
#include "host/frame/automation/quick_reply_writer.h"
#include "host/frame/automation/quick_request_reader.h"

#include <gtest/gtest.h>

#include <QJsonArray>

#include <climits>
#include <string>
#include <vector>

namespace qel::host::automation {
namespace {

// The 128 characters include NUL, the control characters, the quote and the backslash, which JSON
// strings must escape.
std::string allAscii() {
    std::string text;
    for (int c = 0; c < 0x80; ++c) text += char(c);
    return text;
}

std::string allBytes() {
    // The counter is an int because it has to reach 0x100 to end the loop, which no 8-bit type can
    // hold.
    std::string bytes;
    for (int c = 0; c < 0x100; ++c) bytes += char(c);
    return bytes;
}

std::vector<QJsonValue> ids() {
    // The integers go past both ends of what is comfortable for an int: UINT32_MAX and 9999999999
    // do not fit in 32 signed bits. The ASCII string puts each escape into the id as well as into
    // the values.
    return {QJsonValue(), QJsonValue(QJsonValue::Null), QJsonValue(qint64(0)), QJsonValue(qint64(-1)),
            QJsonValue(qint64(INT32_MIN)), QJsonValue(qint64(UINT32_MAX)), QJsonValue(qint64(9999999999)),
            QJsonValue(QString()), QJsonValue(QString("seven")), QJsonValue(QString::fromStdString(allAscii())),
            // Written by the document only: the writer must leave them to it.
            QJsonValue(1.5), QJsonValue(100.0), QJsonValue(1e20), QJsonValue(QString::fromUtf8("\xc3\xa9")),
            QJsonValue(true), QJsonValue(QJsonArray{1})};
}

// One value of each out-parameter kind, with its edges.
std::vector<Value> valuesOf(ParamKind kind) {
    // An empty list is how the callers tell that a parameter is not an out-parameter, so a new out
    // kind needs a case here or its replies go untested. The first value of each list also serves
    // as the filler while another parameter varies. The two-byte Bytes value is given its length
    // because a plain literal would end at its leading NUL; the lengths 0, 1, 2, 3 and 256 cover
    // every remainder by three.
    switch (kind) {
    case ParamKind::IntOut:
    case ParamKind::IntInOut:
    case ParamKind::Ret: return {0, -1, INT32_MIN, INT32_MAX};
    case ParamKind::TextOut:
        return {std::string(), std::string("main.c"), allAscii(), NullText{}, std::string("\xc3\xa9\xff")};
    case ParamKind::IntsOut:
        return {std::vector<std::int32_t>{}, std::vector<std::int32_t>{INT32_MIN, 0, INT32_MAX}};
    case ParamKind::BytesOut:
        return {Bytes{}, Bytes{"\x01"}, Bytes{std::string("\0\xff", 2)}, Bytes{"abc"}, Bytes{allBytes()}};
    case ParamKind::RealOut: return {0.0, -2.5, 1e300};
    default: return {};
    }
}

// The quick writer may decline a shape by returning nothing, and that is no failure here.
// replyBody has to match the document in either case, which also covers the way it falls back.
void expectSameReply(const QJsonValue& id, const CallResult& result, const std::string& what) {
    const auto quick = quickReplyBody(id, result);
    const std::string document = replyBodyByDocument(id, result);
    if (quick) EXPECT_EQ(*quick, document) << what;
    EXPECT_EQ(replyBody(id, result), document) << what;
}

// One parameter varies at a time, so the number of replies grows with the sum of the value counts
// and not with their product. A method with one TextOut and one Ret gives 5 + 4 = 9 results, which
// over 16 ids and 2 hr values makes 288 replies, and 32 more with no out values.
TEST(QuickJson, EveryMethodsRepliesAreTheDocumentsBytes) {
    for (const auto& row : kMethodTable) {
        // Each out-parameter through each of its values, the others at their first.
        std::vector<std::size_t> outs;
        for (std::size_t i = 0; i < row.paramCount(); ++i) {
            if (!valuesOf(row.params[i].kind).empty()) outs.push_back(i);
        }
        for (const auto& id : ids()) {
            for (const std::int32_t hr : {kSOk, kSFalse}) {
                for (const std::size_t varied : outs) {
                    for (const Value& value : valuesOf(row.params[varied].kind)) {
                        CallResult result;
                        result.hr = hr;
                        for (const std::size_t i : outs) {
                            result.out.emplace_back(row.params[i].name,
                                                    i == varied ? value : valuesOf(row.params[i].kind).front());
                        }
                        expectSameReply(id, result, row.name + std::string(" ") + row.params[varied].name);
                    }
                }
                // A reply whose out is empty is checked for every method, even one that has no
                // out-parameters and so never enters the loop above.
                expectSameReply(id, CallResult{hr, {}}, row.name);
            }
        }
    }
}

TEST(QuickJson, RepliesOfOtherShapesAreTheDocumentsBytes) {
    // The first result has to come out as "a":2,"b":3, and the second in the order Alpha, _,
    // alpha, zeta, because capitals sort before the underscore and small letters after it. The
    // last two names need an escape and hold a character outside ASCII.
    const std::vector<CallResult> results{
        // A name given twice keeps the last value; names come out in order.
        {0, {{"b", 1}, {"a", 2}, {"b", 3}}},
        {0, {{"zeta", std::string("z")}, {"Alpha", 1}, {"alpha", 2}, {"_", 3}}},
        {1, {{"cookie", 0}}},
        {0, {{"na\"me", 1}}},
        {0, {{"\xc3\xa9", 1}}},
    };
    for (const auto& id : ids()) {
        // The first name labels a mismatch, so each result in the list needs at least one out
        // entry.
        for (const auto& result : results) expectSameReply(id, result, result.out.front().first);
    }
}

// The reasons cover an empty text, quotes to escape, every ASCII character, and a byte that is not
// valid UTF-8. As with replies, the quick writer may decline, but failureBody must still give the
// document's bytes.
TEST(QuickJson, FailuresAreTheDocumentsBytes) {
    for (const auto& id : ids()) {
        for (const std::string& why : {std::string(), std::string("no method named \"x\""), allAscii(),
                                       std::string("\xc3\xa9 \xff")}) {
            const auto quick = quickFailureBody(id, why);
            if (quick) EXPECT_EQ(*quick, failureBodyByDocument(id, why)) << why;
            EXPECT_EQ(failureBody(id, why), failureBodyByDocument(id, why)) << why;
        }
    }
}

// The comparisons above would pass even if the quick writers declined everything. Here an empty
// result fails, so these shapes have to take the quick path.
TEST(QuickJson, TheCommonShapesAreWrittenQuickly) {
    EXPECT_EQ(quickReplyBody(QJsonValue(qint64(7)), CallResult{0, {{"data", std::vector<std::int32_t>{5}}, {"ret", 0}}}),
              R"({"hr":0,"id":7,"out":{"data":[5],"ret":0}})");
    EXPECT_EQ(quickFailureBody(QJsonValue(QString("a")), "bad"), R"({"error":"bad","id":"a"})");
}

// The spaces go in after the opening brace, where JSON ignores them, so the request means the same
// at any length. `size` must not be below the body's own: the subtraction is unsigned and would
// wrap to a huge count. The 45 characters of kGetMem padded to 50 get 5 spaces.
std::string padded(std::string body, std::size_t size) {
    body.insert(1, size - body.size(), ' ');
    return body;
}

const std::string kGetMem = R"({"id":1,"method":"Get_Mem","params":[4096,1]})";

// Requests read both ways: the same request, or the same failure.
std::vector<std::string> requestBodies() {
    std::vector<std::string> bodies{
        kGetMem,
        R"( { "params" : [ 4096 , 1 ] , "method" : "Get_Mem" , "id" : 1 } )",
        "{\n\t\"id\":\r\"x\",\"method\":\"Get_PC\"}",
        R"({"id":null,"slot":1,"params":[]})",
        R"({"id":null,"slot":91,"params":[1]})",
        R"({"slot":92})",
        R"({"slot":7})",
        R"({"slot":0})",
        R"({"method":"describe"})",
        R"({"id":2,"method":"unadvise","params":[3]})",
        R"({"id":-2147483648,"method":"Get_Mem","params":[-2147483648,4294967295]})",
        R"({"id":1,"method":"Get_Mem","params":[4294967296,1]})",
        R"({"id":1,"method":"Get_Mem","params":[9999999999,1]})",
        R"({"id":1,"method":"Get_Mem","params":[99999999999,1]})",
        R"({"id":99999999999,"method":"Get_PC"})",
        R"({"id":-0,"method":"Get_PC"})",
        R"({"id":01,"method":"Get_PC"})",
        R"({"id":1.0,"method":"Get_PC"})",
        R"({"id":1e3,"method":"Get_PC"})",
        R"({"id":-,"method":"Get_PC"})",
        R"({"id":1,"method":"Get_PC","params":[1.5]})",
        R"({"id":1,"method":"Get_PC","params":[1,]})",
        R"({"id":1,"method":"Get_PC","params":["a"]})",
        R"({"id":1,"method":"Get_PC","params":{}})",
        R"({"id":1,"method":"No_Such"})",
        R"({"id":1,"method":"Get\u005fPC"})",
        R"({"id":1,"method":"Get_PC","slot":1})",
        R"({"id":1,"slot":4294967295})",
        R"({"id":1,"slot":100000})",
        R"({"id":1,"slot":-1})",
        R"({"id":1,"id":2,"method":"Get_PC"})",
        R"({"id":1,"method":"Get_PC","extra":0})",
        R"({"id":1,"method":"Get_PC"}x)",
        R"({"id":1,"method":"Get_PC"})",
        R"({"id":1,"method":"Get_PC")",
        R"({"id":1,"method":"Get_PC",})",
        R"({"id":1,"method":Get_PC})",
        R"({"id":1 "method":"Get_PC"})",
        R"({"id":"\u00e9","method":"Get_PC"})",
        "{\"id\":\"\xc3\xa9\",\"method\":\"Get_PC\"}",
        R"({})",
        R"([])",
        R"({)",
        "",
        " ",
        std::string("{\"id\":1,\"method\":\"Get_PC\"}\0", 27),
        padded(kGetMem, kQuickRequestLimit),
        padded(kGetMem, kQuickRequestLimit + 1),
    };
    return bodies;
}

TEST(QuickJson, RequestsReadAsTheDocumentReadsThem) {
    for (const std::string& body : requestBodies()) {
        QJsonValue quickId, documentId;
        std::string quickWhy, documentWhy;
        const auto quick = parseRequest(body, quickId, quickWhy);
        const auto document = parseRequestByDocument(body, documentId, documentWhy);
        // The id and the reason are compared before the results, so bodies that fail to parse are
        // checked too.
        EXPECT_EQ(quickId, documentId) << body;
        EXPECT_EQ(quickWhy, documentWhy) << body;
        // Both have to succeed or fail together before either is dereferenced below. A difference
        // ends the whole test, leaving the later bodies unread.
        ASSERT_EQ(quick.has_value(), document.has_value()) << body;
        if (!quick) continue;
        EXPECT_EQ(quick->id, document->id) << body;
        EXPECT_EQ(quick->name, document->name) << body;
        EXPECT_EQ(quick->method, document->method) << body;
        EXPECT_EQ(quick->params, document->params) << body;
        // The id travels back the same way too.
        EXPECT_EQ(replyBody(quick->id, CallResult{}), replyBodyByDocument(document->id, CallResult{})) << body;
    }
}

// readQuickRequest is called directly because parseRequest gives no sign of which way it read a
// body. The limit itself still counts as quick, and one character more is turned away.
TEST(QuickJson, TheCommonShapesAreReadQuickly) {
    for (const std::string& body : {kGetMem, std::string(R"({"id":"a","slot":7,"params":[]})"),
                                    padded(kGetMem, kQuickRequestLimit)}) {
        const auto request = readQuickRequest(body);
        ASSERT_TRUE(request) << body;
    }
    EXPECT_FALSE(readQuickRequest(padded(kGetMem, kQuickRequestLimit + 1)));
}

}  // namespace
}  // namespace qel::host::automation
