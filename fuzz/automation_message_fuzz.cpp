// Random bytes as what a client sends on the automation socket: cut into
// frames however the reads split them, each body read as a request, its
// inputs taken as the method's parameters and the method run, as the
// server runs it, against the real core, whose target requests a simulated
// board in this process answers (fuzz/board_transport.h). Every frame
// written reads back whole, every inputs list reads back from the reply it
// is echoed in, every body written is one JSON object, and a method hands
// back only its own out-parameters, and every body read is exactly the bytes
// its frame's length announced. A buffer sized otherwise than the core
// fills it is found here by AddressSanitizer.
#include "core/api/env.h"
#include "core/api/in1.h"
#include "core/api/load.h"
#include "fuzz/board_transport.h"
#include "fuzz/fuzz_input_file.h"
#include "fuzz/silent_ui.h"
#include "host/frame/automation/automation_modules.h"
#include "host/frame/automation/automation_object.h"
#include "host/frame/automation/frame_codec.h"
#include "host/frame/automation/json_codec.h"
#include "host/frame/automation/method_call.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace {

using qel::fuzz::check;

namespace automation = qel::host::automation;

QJsonObject object(const std::string& body) {
    const auto document = QJsonDocument::fromJson(QByteArray(body.data(), qsizetype(body.size())));
    check(document.isObject());
    return document.object();
}

// The core set up as the desktop sets it up for a target on a LAN link,
// once per process.
bool coreReady() {
    static const bool ready = [] {
        qel::ui::installUiServices(std::make_shared<qel::fuzz::SilentUi>());
        // Settings that are never written: every one keeps its default.
        const auto ini = std::filesystem::temp_directory_path() / "automation_message_fuzz.ini";
        ENV_SetInitFile(ini.c_str());
        ENV_SetParlexInstance(automation::automationModules().transport);
        char host[] = "127.0.0.1";
        char port[] = "1";
        return IN1_SetEnv("MONTIVO", 5, 0) == 1 && IN1_Init(282, host, port) == 1 && IN1_init_inter() == 1 &&
               LOAD_Init() == 1;
    }();
    return ready;
}

// A client that waits for its answer a few passes of the pump, then leaves:
// a call that waits on is ended as the server ends it.
class LeavingClient final : public automation::CallContext {
public:
    void pump() override {
        if (++passes_ == kPatience && end_) std::exchange(end_, nullptr)();
    }
    bool callerConnected() const override { return passes_ < kPatience; }
    void whenCallerLeaves(std::function<void()> end) override { end_ = std::move(end); }

private:
    static constexpr int kPatience = 4;
    int passes_ = 0;
    std::function<void()> end_;
};

// Methods that start or reset the target, or read files: they take no
// numbers, a run would go on past the input, and a reset waits for the
// board tens of milliseconds each time.
bool leftOut(std::string_view name) {
    for (const std::string_view running : {"Go_exe", "Gb_exe", "Step_exe", "Over_exe", "SrcStep_exe",
                                           "SrcOver_exe", "Return_exe", "Wait_run", "Reset", "LoadFile"}) {
        if (name == running) return true;
    }
    return false;
}

// The quick reader reads what it reads as the document does, and the
// quick writers write the document's bytes.
void checkQuickAgrees(const std::string& body, const std::optional<automation::Request>& request,
                      const QJsonValue& id, const std::string& why) {
    QJsonValue documentId;
    std::string documentWhy;
    const auto document = automation::parseRequestByDocument(body, documentId, documentWhy);
    check(document.has_value() == request.has_value() && documentId == id && documentWhy == why);
    if (document) {
        check(document->id == request->id && document->name == request->name &&
              document->method == request->method && document->params == request->params);
    }
    check(automation::failureBody(id, why) == automation::failureBodyByDocument(id, why));
}

std::string replyOf(const QJsonValue& id, const automation::CallResult& result) {
    std::string body = automation::replyBody(id, result);
    check(body == automation::replyBodyByDocument(id, result));
    return body;
}

// The method run as the server runs it: whatever it hands back is one of
// its own out-parameters.
void run(const automation::MethodRow& method, std::vector<automation::Value> inputs, const QJsonValue& id) {
    if (leftOut(method.name) || !coreReady()) return;
    LeavingClient client;
    std::string why;
    const auto result = automation::automationObject().invoke(method.slot, std::move(inputs), client, why);
    check(result.has_value());
    check(result->hr == automation::kSOk || result->hr == automation::kSFalse);
    for (const auto& [name, value] : result->out) {
        bool own = false;
        for (std::size_t i = 0; i < method.paramCount(); ++i) {
            const automation::ParamKind kind = method.params[i].kind;
            const bool handedBack = kind == automation::ParamKind::IntInOut || !automation::takesInput(kind);
            own = own || (name == method.params[i].name && handedBack);
        }
        check(own);
    }
    object(replyOf(id, *result));
}

void answer(const std::string& body) {
    QJsonValue id;
    std::string why;
    const auto request = automation::parseRequest(body, id, why);
    checkQuickAgrees(body, request, id, why);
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
    const QJsonObject reply = object(replyOf(id, result));
    check(reply.value("out").toObject().size() == qsizetype(inputs->size()));
    run(*request->method, std::move(*inputs), id);
}


// With the first byte's top bit set, the rest is one request body a line,
// each framed here: a mutation that changes a number's length then keeps
// its request whole, where in the raw stream it would break the frame's
// length and nothing after it would be read.
std::string framedLines(std::string_view lines) {
    std::string frames;
    while (!lines.empty()) {
        const std::size_t end = std::min(lines.find('\n'), lines.size());
        frames += automation::encodeFrame(std::string(lines.substr(0, end)));
        lines.remove_prefix(std::min(end + 1, lines.size()));
    }
    return frames;
}

// With the first byte's top bits 01, the rest is calls in binary, each
// made a request body: a slot byte (taken modulo the 85 methods), then for
// each input parameter a 32-bit little-endian number, or a length byte and
// that many bytes (texts and blocks) or numbers (arrays). The engine's
// mutations of binary numbers then reach every value of every method's
// numbers, 0xFFFFFFFF and 0x80000000 among them.
class BinaryCalls {
public:
    explicit BinaryCalls(std::string_view bytes) : bytes_(bytes) {}

    std::string frames() {
        std::string out;
        while (!bytes_.empty()) {
            const auto& row = automation::kMethodTable[take() % automation::kMethodTable.size()];
            QJsonArray params;
            for (std::size_t i = 0; i < row.paramCount(); ++i) {
                switch (row.params[i].kind) {
                case automation::ParamKind::Int:
                case automation::ParamKind::IntInOut: params.append(qint64(word())); break;
                case automation::ParamKind::Text: params.append(QString::fromLatin1(text())); break;
                case automation::ParamKind::Bytes: params.append(QString::fromLatin1(text().toBase64())); break;
                case automation::ParamKind::Ints: {
                    QJsonArray values;
                    for (std::uint8_t n = take(); n > 0; --n) values.append(qint64(std::int32_t(word())));
                    params.append(values);
                    break;
                }
                default: break;
                }
            }
            const QJsonObject request{{"id", 1}, {"slot", row.slot}, {"params", params}};
            out += automation::encodeFrame(QJsonDocument(request).toJson(QJsonDocument::Compact).toStdString());
        }
        return out;
    }

private:
    std::uint8_t take() {
        if (bytes_.empty()) return 0;
        const auto byte = std::uint8_t(bytes_.front());
        bytes_.remove_prefix(1);
        return byte;
    }
    std::uint32_t word() {
        std::uint32_t value = 0;
        for (int shift = 0; shift < 32; shift += 8) value |= std::uint32_t(take()) << shift;
        return value;
    }
    QByteArray text() {
        const std::size_t length = std::min<std::size_t>(take(), bytes_.size());
        QByteArray out(bytes_.data(), qsizetype(length));
        bytes_.remove_prefix(length);
        return out;
    }

    std::string_view bytes_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    // Each input starts with the gate open and no raw block of the last one
    // left on the link.
    automation::automationObject().unlock();
    qel::fuzz::resetBoardTransport();
    std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    std::string framed;
    if (data[0] & 0x80) {
        framed = framedLines(bytes);
        bytes = framed;
    } else if (data[0] & 0x40) {
        framed = BinaryCalls(bytes).frames();
        bytes = framed;
    }
    // The first byte also says where the first read ends in the rest.
    const std::size_t split = std::size_t(data[0] & 0x3F) % (bytes.size() + 1);
    automation::FrameReader reader;
    std::string body;
    int messages = 0;
    // Where the next frame starts in the stream: each body handed out is
    // exactly the bytes its length announced, neither one short nor one
    // past, however the reads cut the stream.
    std::size_t frameAt = 0;
    for (const std::string_view piece : {bytes.substr(0, split), bytes.substr(split)}) {
        reader.append(piece);
        for (;;) {
            const auto next = reader.next(body);
            if (next == automation::FrameReader::Next::TooLong) return 0;
            if (next == automation::FrameReader::Next::NeedMore) break;
            check(body.size() <= automation::kMaxMessage);
            check(bytes.size() - frameAt >= 4);
            std::size_t announced = 0;
            for (std::size_t i = 0; i < 4; ++i) announced = announced << 8 | std::uint8_t(bytes[frameAt + i]);
            check(announced == body.size() && bytes.substr(frameAt + 4, announced) == body);
            frameAt += 4 + announced;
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
