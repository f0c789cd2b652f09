/*
 * Keeps a signal as a 32-bit word in a shared section and turns atomic changes of it into
 * wake-ups. set() writes the word before it wakes the sleepers, and wait() tests the word before
 * each sleep, so the word decides and a wake-up is only a hint to look again. A second word,
 * written by the initialiser alone, tells wait() whether to leave the signal or consume it.
 */
#include "platform/ipc/named_event.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <ctime>
#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace qel::ipc {
namespace {

// Layout of the section: the signal word, then the reset kind.
constexpr std::size_t kStateWord = 0;
constexpr std::size_t kKindWord = 1;
constexpr std::size_t kSectionSize = 2 * sizeof(std::uint32_t);

constexpr std::uint32_t kClear = 0;
constexpr std::uint32_t kSignalled = 1;
constexpr std::uint32_t kManualTag = 1;

// Not the private futex operations: the word is shared between processes.
void futexWait(std::uint32_t* word, std::uint32_t expected, std::chrono::nanoseconds timeOut) {
    // FUTEX_WAIT takes a relative time, split here into seconds and the rest: 1500 ms gives tv_sec
    // 1 and tv_nsec 500000000.
    timespec ts{};
    ts.tv_sec = static_cast<time_t>(timeOut.count() / 1'000'000'000);
    ts.tv_nsec = static_cast<long>(timeOut.count() % 1'000'000'000);
    // The kernel sleeps only while the word still equals expected, so a set() between the caller's
    // test and this call is not missed. The result can be ignored because wait() tests the word
    // and the time again after any return.
    syscall(SYS_futex, word, FUTEX_WAIT, expected, &ts, nullptr, 0);
}

void futexWakeAll(std::uint32_t* word) {
    syscall(SYS_futex, word, FUTEX_WAKE, INT_MAX, nullptr, nullptr, 0);
}

}  // namespace

std::optional<NamedEvent> NamedEvent::createOrOpen(std::string_view name, EventReset reset,
                                                   bool initiallySet) {
    // The initialiser runs only when nobody else uses the section, so initiallySet has no effect
    // on an event already in use.
    auto section = SharedMemory::createOrOpen(IpcKind::Event, name, kSectionSize, [&](std::span<std::byte> bytes) {
        auto* words = reinterpret_cast<std::uint32_t*>(bytes.data());
        words[kStateWord] = initiallySet ? kSignalled : kClear;
        words[kKindWord] = reset == EventReset::Manual ? kManualTag : 0;
    });
    if (!section) return std::nullopt;
    return NamedEvent(std::move(*section));
}

std::uint32_t* NamedEvent::word(std::size_t index) const {
    return reinterpret_cast<std::uint32_t*>(section_.bytes().data()) + index;
}

EventReset NamedEvent::resetKind() const {
    if (!section_) return EventReset::Automatic;
    return std::atomic_ref(*word(kKindWord)).load() == kManualTag ? EventReset::Manual
                                                                   : EventReset::Automatic;
}

void NamedEvent::set() {
    if (!section_) return;
    std::atomic_ref(*word(kStateWord)).store(kSignalled);
    futexWakeAll(word(kStateWord));
}

void NamedEvent::reset() {
    if (!section_) return;
    std::atomic_ref(*word(kStateWord)).store(kClear);
}

bool NamedEvent::wait(std::chrono::milliseconds timeOut) {
    if (!section_) return false;
    const bool manual = resetKind() == EventReset::Manual;
    std::atomic_ref state(*word(kStateWord));
    // Fixed once, so wake-ups that find no signal do not lengthen the wait.
    const auto deadline = std::chrono::steady_clock::now() + timeOut;
    for (;;) {
        if (manual) {
            if (state.load() == kSignalled) return true;
        } else {
            std::uint32_t expected = kSignalled;
            // When one set() wakes several waiters, the exchange lets one of them turn 1 into 0;
            // the others find 0 and sleep again for the time left.
            if (state.compare_exchange_strong(expected, kClear)) return true;
        }
        const auto left = deadline - std::chrono::steady_clock::now();
        // Checked after the signal, so a time-out of zero still tests the event once.
        if (left <= std::chrono::nanoseconds::zero()) return false;
        futexWait(word(kStateWord), kClear, left);
    }
}

}  // namespace qel::ipc
