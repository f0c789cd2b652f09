/*
 * Gives a running method its arguments by position and collects its outputs by name. An argument
 * of another type reads as zero or empty, while a position past the list throws through at().
 */
#include "host/frame/automation/method_call.h"

#include "host/frame/errors/err_functions.h"

namespace qel::host::automation {

std::int32_t MethodCall::integer(std::size_t param) const {
    const auto* value = std::get_if<std::int32_t>(&arguments_.at(param));
    return value ? *value : 0;
}

const std::string& MethodCall::text(std::size_t param) const {
    // Static, so the reference handed out stays valid after the return.
    static const std::string empty;
    const auto* value = std::get_if<std::string>(&arguments_.at(param));
    return value ? *value : empty;
}

const std::vector<std::int32_t>& MethodCall::integers(std::size_t param) const {
    static const std::vector<std::int32_t> empty;
    const auto* value = std::get_if<std::vector<std::int32_t>>(&arguments_.at(param));
    return value ? *value : empty;
}

const std::string& MethodCall::bytes(std::size_t param) const {
    static const std::string empty;
    const auto* value = std::get_if<Bytes>(&arguments_.at(param));
    return value ? value->data : empty;
}

void MethodCall::set(std::size_t param, Value value) {
    const std::string name = row.params.at(param).name;
    for (auto& [key, held] : outputs_) {
        if (key == name) {
            held = std::move(value);
            return;
        }
    }
    outputs_.emplace_back(name, std::move(value));
}

// The result always goes to the last parameter of the row. Zero means failure: ret(0) stores 0 and
// returns kSFalse, ret(5) stores 5 and returns kSOk.
std::int32_t MethodCall::ret(std::int32_t result) {
    set(row.paramCount() - 1, result);
    return result != 0 ? kSOk : kSFalse;
}

std::int32_t MethodCall::refuse(std::int32_t error) {
    ERR_SetErrMsg(error);
    return kSFalse;
}

}  // namespace qel::host::automation
