// Replies written straight into text, byte for byte as the JSON document
// writer gives them (keys in order, the same escapes, integers and base64
// alike), for what nearly every reply holds: an id that is an integer, plain
// text or null or none, names and texts of ASCII, integers, arrays of them
// and blocks. For anything else (a floating-point value, a text beyond
// ASCII) they answer nullopt and the document writer writes it.
#pragma once

#include "host/frame/automation/automation_object.h"

#include <QJsonValue>

#include <optional>
#include <string>

namespace qel::host::automation {

std::optional<std::string> quickReplyBody(const QJsonValue& id, const CallResult& result);
std::optional<std::string> quickFailureBody(const QJsonValue& id, const std::string& why);

}  // namespace qel::host::automation
