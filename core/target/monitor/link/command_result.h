// What a command's exchange came to, as the core reads it: the monitor's
// own state character where it answered, else why there is none. It does
// not compare with a character: a reply that never came is no state the
// monitor gave, and "not '0'" is not yet "no reply".
#pragma once

#include <cstdint>
#include <optional>

namespace qel::core::monitor {

class CommandResult {
public:
    enum class Kind : std::uint8_t {
        Answered,       // the monitor's state character is in state()
        NoReply,        // no reply was believed, or none the command understood
        BinaryRefused,  // the monitor refused a binary exchange
        NoState,        // the command ended without a state: no link was
                        // open, or the content of its reply made no sense
        NoExchange,     // none was due: what was asked of the host is done
    };

    static constexpr CommandResult answered(char state) { return {Kind::Answered, state}; }
    static constexpr CommandResult noReply() { return {Kind::NoReply}; }
    static constexpr CommandResult binaryRefused() { return {Kind::BinaryRefused}; }
    static constexpr CommandResult noState() { return {Kind::NoState}; }
    static constexpr CommandResult noExchange() { return {Kind::NoExchange}; }

    constexpr Kind kind() const { return kind_; }
    // The monitor's state character; none where it did not answer.
    constexpr std::optional<char> state() const {
        if (kind_ != Kind::Answered) return std::nullopt;
        return state_;
    }
    // The monitor answered with this state.
    constexpr bool is(char state) const { return kind_ == Kind::Answered && state_ == state; }
    // The monitor answered "0": the command was carried out.
    constexpr bool ok() const { return is('0'); }

    friend constexpr bool operator==(const CommandResult&, const CommandResult&) = default;

private:
    constexpr CommandResult(Kind kind, char state = '\0') : kind_(kind), state_(state) {}

    Kind kind_;
    char state_;
};

inline constexpr CommandResult kAnsweredOk = CommandResult::answered('0');

}  // namespace qel::core::monitor
