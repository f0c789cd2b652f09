// The automation requests and replies as JSON:
//   request  {"id": any, "method": "Name" | "slot": n, "params": [...]}
//   reply    {"id": ..., "hr": 0|1, "out": {name: value, ...}}
//   failure  {"id": ..., "error": "text"}
//   event    {"event": code}
//   message  {"message": "text", "title": "title", "answer": "Ok"}
// Integers travel as JSON numbers (32 bits; addresses up to 0xFFFFFFFF are
// taken as given), arrays as arrays of integers, blocks as base64 text, texts
// as strings, a text the function did not give as null.
#pragma once

#include "host/frame/automation/automation_method_table.h"
#include "host/frame/automation/automation_object.h"

#include <QJsonValue>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace qel::host::automation {

struct Request {
    QJsonValue id;
    std::string name;  // "describe", "advise", "unadvise" or a method's name
    const MethodRow* method = nullptr;
    QJsonValue params;
};

// nullopt with `why` for a body that is no request; the id, when one could
// be read, stays in `id` for the failure reply.
std::optional<Request> parseRequest(const std::string& body, QJsonValue& id, std::string& why);

// The method's input parameters from the request's "params", in order.
std::optional<std::vector<Value>> methodInputs(const MethodRow& method, const QJsonValue& params, std::string& why);

// A number of the params array as a 32-bit value.
std::optional<std::int32_t> integerParam(const QJsonValue& params, int index);

std::string replyBody(const QJsonValue& id, const CallResult& result);
std::string failureBody(const QJsonValue& id, const std::string& why);

// The same through a whole JSON document, for every shape: what the quick
// reader and writers behind the calls above must agree with.
std::optional<Request> parseRequestByDocument(const std::string& body, QJsonValue& id, std::string& why);
std::string replyBodyByDocument(const QJsonValue& id, const CallResult& result);
std::string failureBodyByDocument(const QJsonValue& id, const std::string& why);
std::string eventBody(std::int32_t code);
// An event or a shown message, as its client reads it.
std::string notificationBody(const Notification& notification);
// Every method: slot, name, gate and parameters with their kinds.
std::string describeBody(const QJsonValue& id);

const char* kindName(ParamKind kind);

}  // namespace qel::host::automation
