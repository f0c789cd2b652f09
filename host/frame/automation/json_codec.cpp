/*
 * Parses message bodies into requests, turns their parameters into typed values, and writes
 * results, failures and events back as JSON. Parsing and replying try a quick path first and go
 * through a whole QJsonDocument when it declines, so the ByDocument functions settle the shapes
 * the quick ones leave. A parsed request still holds its parameters as raw JSON; methodInputs()
 * checks them against the method's row in a later step.
 */
#include "host/frame/automation/json_codec.h"

#include "host/frame/automation/quick_reply_writer.h"
#include "host/frame/automation/quick_request_reader.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>

namespace qel::host::automation {
namespace {

// Takes whole numbers from -2147483648 to 4294967295, so a 32-bit value may be written signed or
// unsigned: 4294967295 and -1 both come back as -1. A fraction such as 1.5 gives nullopt.
std::optional<std::int32_t> toInteger(const QJsonValue& value) {
    if (!value.isDouble()) return std::nullopt;
    const double number = value.toDouble();
    if (std::trunc(number) != number || number < -2147483648.0 || number > 4294967295.0) return std::nullopt;
    // The step through int64 is needed because converting a negative double straight to an
    // unsigned type is undefined. From int64 the value wraps, so 2147483648 becomes -2147483648.
    return std::int32_t(std::uint32_t(std::int64_t(number)));
}

std::string compact(const QJsonObject& object) {
    return QJsonDocument(object).toJson(QJsonDocument::Compact).toStdString();
}

QJsonValue toJson(const Value& value) {
    if (const auto* n = std::get_if<std::int32_t>(&value)) return QJsonValue(qint64(*n));
    if (const auto* d = std::get_if<double>(&value)) return QJsonValue(*d);
    if (const auto* t = std::get_if<std::string>(&value)) return QJsonValue(QString::fromStdString(*t));
    if (std::holds_alternative<NullText>(value)) return QJsonValue(QJsonValue::Null);
    if (const auto* list = std::get_if<std::vector<std::int32_t>>(&value)) {
        QJsonArray array;
        for (const std::int32_t element : *list) array.append(qint64(element));
        return array;
    }
    // std::get throws if the value holds an alternative not handled by now. A JSON string cannot
    // carry arbitrary bytes, hence base64: the bytes 01 02 03 leave as "AQID".
    const auto& bytes = std::get<Bytes>(value).data;
    return QJsonValue(QString::fromLatin1(QByteArray(bytes.data(), qsizetype(bytes.size())).toBase64()));
}

// A value of the wrong JSON type gives nullopt without a reason; methodInputs() words the refusal,
// since it knows the parameter's name and position.
std::optional<Value> fromJson(const QJsonValue& json, ParamKind kind) {
    switch (kind) {
    case ParamKind::Int:
    case ParamKind::IntInOut:
        if (auto n = toInteger(json)) return Value(*n);
        return std::nullopt;
    case ParamKind::Text:
        if (json.isString()) return Value(json.toString().toStdString());
        return std::nullopt;
    case ParamKind::Ints: {
        if (!json.isArray()) return std::nullopt;
        std::vector<std::int32_t> list;
        for (const auto& element : json.toArray()) {
            const auto n = toInteger(element);
            // One bad element refuses the whole list; leaving it out would shift the values after
            // it.
            if (!n) return std::nullopt;
            list.push_back(*n);
        }
        return Value(std::move(list));
    }
    case ParamKind::Bytes: {
        if (!json.isString()) return std::nullopt;
        // Without the abort option Qt skips characters outside the base64 alphabet, and a damaged
        // block would decode to other bytes unnoticed.
        auto decoded = QByteArray::fromBase64Encoding(json.toString().toLatin1(),
                                                      QByteArray::AbortOnBase64DecodingErrors);
        if (!decoded) return std::nullopt;
        return Value(Bytes{decoded.decoded.toStdString()});
    }
    default: return std::nullopt;
    }
}

}  // namespace

const char* kindName(ParamKind kind) {
    switch (kind) {
    case ParamKind::Int: return "int";
    case ParamKind::IntOut: return "int out";
    case ParamKind::IntInOut: return "int in out";
    case ParamKind::Text: return "text";
    case ParamKind::TextOut: return "text out";
    case ParamKind::Ints: return "ints";
    case ParamKind::IntsOut: return "ints out";
    case ParamKind::Bytes: return "bytes";
    case ParamKind::BytesOut: return "bytes out";
    case ParamKind::RealOut: return "real out";
    case ParamKind::Ret: return "ret";
    }
    return "";
}

// A body the quick reader declines is not yet a bad request: the document route parses it afresh
// and is the one that sets `why`.
std::optional<Request> parseRequest(const std::string& body, QJsonValue& id, std::string& why) {
    if (auto request = readQuickRequest(body)) {
        id = request->id;
        return request;
    }
    return parseRequestByDocument(body, id, why);
}

std::optional<Request> parseRequestByDocument(const std::string& body, QJsonValue& id, std::string& why) {
    QJsonParseError error{};
    const auto document = QJsonDocument::fromJson(QByteArray(body.data(), qsizetype(body.size())), &error);
    // A body that fails to parse leaves a null document, so broken JSON and a top-level array get
    // the same answer. `id` is still as the caller passed it here.
    if (!document.isObject()) {
        why = "the message is not a JSON object";
        return std::nullopt;
    }
    const QJsonObject object = document.object();
    Request request;
    // Stored before the checks below so that their failure replies can carry it. An absent id is
    // undefined, and QJsonObject drops undefined values, so a reply built as a document then has
    // no "id" key.
    request.id = id = object.value("id");
    request.params = object.value("params");
    // Just an absent "params" counts as an empty list; an explicit null is not undefined and is
    // refused by the next check.
    if (request.params.isUndefined()) request.params = QJsonArray();
    if (!request.params.isArray()) {
        why = "\"params\" must be an array";
        return std::nullopt;
    }
    if (object.contains("slot") && object.contains("method")) {
        why = "a request names either a \"method\" or a \"slot\", not both";
        return std::nullopt;
    }
    if (object.contains("slot")) {
        const auto slot = toInteger(object.value("slot"));
        // A slot that is no whole number ends up null like an unknown one, so both get the same
        // refusal.
        request.method = slot ? methodBySlot(*slot) : nullptr;
        if (!request.method) {
            why = "no method in that slot";
            return std::nullopt;
        }
        request.name = request.method->name;
        return request;
    }
    const QJsonValue method = object.value("method");
    if (!method.isString()) {
        why = "a request names a \"method\" or a \"slot\"";
        return std::nullopt;
    }
    request.name = method.toString().toStdString();
    request.method = methodByName(request.name);
    // These three names are accepted with a null `method`, so a caller must sort them out before
    // it uses the row.
    if (!request.method && request.name != "describe" && request.name != "advise" && request.name != "unadvise") {
        why = "no method named \"" + request.name + "\"";
        return std::nullopt;
    }
    return request;
}

// `i` walks all the method's parameters while `next` counts the values the client sent, as outputs
// take none. With the kinds Int, IntOut, Text, Ret, the text at i = 2 is read from params[1] and a
// refusal calls it parameter 2. The result holds inputs alone, so it is shorter than the argument
// list a MethodCall expects whenever the method has outputs.
std::optional<std::vector<Value>> methodInputs(const MethodRow& method, const QJsonValue& params, std::string& why) {
    const QJsonArray given = params.toArray();
    std::vector<Value> inputs;
    qsizetype next = 0;
    for (std::size_t i = 0; i < method.paramCount(); ++i) {
        const ParamKind kind = method.params[i].kind;
        if (!takesInput(kind)) continue;
        // A list that ends too early gives nullopt here, so a missing value is reported like one
        // of the wrong type.
        const auto value = next < given.size() ? fromJson(given.at(next), kind) : std::nullopt;
        // The method hands texts on as C strings, which would end at a NUL.
        if (value && kind == ParamKind::Text && std::get<std::string>(*value).find('\0') != std::string::npos) {
            why = std::string(method.name) + ": parameter " + std::to_string(next + 1) + " (" +
                  method.params[i].name + ") holds a NUL character";
            return std::nullopt;
        }
        if (!value) {
            why = std::string(method.name) + ": parameter " + std::to_string(next + 1) + " (" +
                  method.params[i].name + ") must be " + kindName(kind);
            return std::nullopt;
        }
        inputs.push_back(*value);
        ++next;
    }
    // Too few values were refused in the loop, so a difference here means the client sent too
    // many.
    if (next != given.size()) {
        why = std::string(method.name) + " takes " + std::to_string(next) + " parameters";
        return std::nullopt;
    }
    return inputs;
}

// Params that are no array read as an empty one, so they give nullopt just as an index past the
// end does.
std::optional<std::int32_t> integerParam(const QJsonValue& params, int index) {
    const QJsonArray array = params.toArray();
    if (index >= array.size()) return std::nullopt;
    return toInteger(array.at(index));
}

std::string replyBody(const QJsonValue& id, const CallResult& result) {
    if (auto body = quickReplyBody(id, result)) return std::move(*body);
    return replyBodyByDocument(id, result);
}

std::string replyBodyByDocument(const QJsonValue& id, const CallResult& result) {
    // QJsonObject sorts its keys, so the outputs leave in name order, not in the order the method
    // set them.
    QJsonObject out;
    for (const auto& [name, value] : result.out) out.insert(QString::fromStdString(name), toJson(value));
    return compact(QJsonObject{{"id", id}, {"hr", result.hr}, {"out", out}});
}

std::string failureBody(const QJsonValue& id, const std::string& why) {
    if (auto body = quickFailureBody(id, why)) return std::move(*body);
    return failureBodyByDocument(id, why);
}

std::string failureBodyByDocument(const QJsonValue& id, const std::string& why) {
    return compact(QJsonObject{{"id", id}, {"error", QString::fromStdString(why)}});
}

std::string eventBody(std::int32_t code) { return compact(QJsonObject{{"event", qint64(code)}}); }

std::string notificationBody(const Notification& notification) {
    if (const auto* code = std::get_if<std::int32_t>(&notification)) return eventBody(*code);
    const auto& message = std::get<ShownMessage>(notification);
    return compact(QJsonObject{{"message", QString::fromStdString(message.text)},
                               {"title", QString::fromStdString(message.title)},
                               {"answer", QString::fromStdString(message.answer)}});
}

// Has the shape of a successful reply, with hr 0 and the list under "out", so a client can read it
// as it reads a method's reply.
std::string describeBody(const QJsonValue& id) {
    QJsonArray methods;
    for (const auto& row : kMethodTable) {
        QJsonArray params;
        for (std::size_t i = 0; i < row.paramCount(); ++i) {
            params.append(QJsonObject{{"name", row.params[i].name}, {"kind", kindName(row.params[i].kind)}});
        }
        methods.append(QJsonObject{{"slot", row.slot}, {"name", row.name}, {"gated", row.gated}, {"params", params}});
    }
    return compact(QJsonObject{{"id", id}, {"hr", 0}, {"out", QJsonObject{{"methods", methods}}}});
}

}  // namespace qel::host::automation
