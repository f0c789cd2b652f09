// What a failed look-up of an entry point throws, and the report the person
// sees before it is thrown.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

namespace qel::module {

// Thrown by ProcBinder once the missing name has been reported; callers
// catch it where the failure ends their work (start-up, a command).
class MissingEntryPoint : public std::runtime_error {
public:
    explicit MissingEntryPoint(std::string name);
    // The name that was looked up (for a C++ entry point, its mangled name).
    const std::string& name() const { return name_; }

private:
    std::string name_;
};

// Beeps, shows "Can not get the address of the function <name>." titled
// "Error" with an OK button through the installed UI services, then throws
// MissingEntryPoint.
[[noreturn]] void reportMissingEntryPoint(std::string_view name);

}  // namespace qel::module
