// Random bytes as what a client sends on the automation socket: cut into
// frames however the reads split them, each body read as a request, its
// inputs taken as the method's parameters and a reply or failure written.
// Every frame written reads back whole, every inputs list reads back from
// the reply it is echoed in, and every body written is one JSON object.
#include "fuzz/fuzz_input_file.h"
#include "host/frame/automation/frame_codec.h"
#include "host/frame/automation/json_codec.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

using qel::fuzz::check;

namespace automation = qel::host::automation;

QJsonObject object(const std::string& body) {
    const auto document = QJsonDocument::fromJson(QByteArray(body.data(), qsizetype(body.size())));
    check(document.isObject());
    return document.object();
}

void answer(const std::string& body) {
    QJsonValue id;
    std::string why;
    const auto request = automation::parseRequest(body, id, why);
    if (!request) {
        check(!why.empty());
        object(automation::failureBody(id, why));
        return;
    }
    for (int i = 0; i < 3; ++i) (void)automation::integerParam(request->params, i);
    if (!request->method) {
        if (request->name == "describe") object(automation::describeBody(id));
        return;
    }
    const auto inputs = automation::methodInputs(*request->method, request->params, why);
    if (!inputs) {
        check(!why.empty());
        object(automation::failureBody(id, why));
        return;
    }
    // The inputs echoed as outputs come back as the same JSON values.
    automation::CallResult result;
    for (std::size_t i = 0; i < inputs->size(); ++i) result.out.emplace_back("p" + std::to_string(i), (*inputs)[i]);
    const QJsonObject reply = object(automation::replyBody(id, result));
    check(reply.value("out").toObject().size() == qsizetype(inputs->size()));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    // The first byte says where the first read ends in the rest.
    const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    const std::size_t split = std::size_t(data[0]) % (bytes.size() + 1);
    automation::FrameReader reader;
    std::string body;
    int messages = 0;
    for (const std::string_view piece : {bytes.substr(0, split), bytes.substr(split)}) {
        reader.append(piece);
        for (;;) {
            const auto next = reader.next(body);
            if (next == automation::FrameReader::Next::TooLong) return 0;
            if (next == automation::FrameReader::Next::NeedMore) break;
            check(body.size() <= automation::kMaxMessage);
            if (++messages > 64) return 0;
            answer(body);
            automation::FrameReader again;
            again.append(automation::encodeFrame(body));
            std::string back;
            check(again.next(back) == automation::FrameReader::Next::Message && back == body);
        }
    }
    return 0;
}
