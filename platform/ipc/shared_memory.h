// A named shared-memory section between processes, mapped as bytes.
//
// The section lives while at least one process has it open, as a section of
// the desktop platform did: every user holds a shared lock on it and the last
// one to close removes the name, so nothing is left behind in /dev/shm. A
// section whose users all died (their locks went with them) is found unused by
// the next opener, which treats it as new and zero-fills it.
#pragma once

#include "platform/ipc/ipc_name.h"
#include "platform/ipc/shm_file.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <span>
#include <string_view>

namespace qel::ipc {

class SharedMemory {
public:
    // Runs on a section that nobody else uses yet, before any other process
    // can see it, so a creator's first values are never seen half-written.
    using Initialiser = std::function<void(std::span<std::byte>)>;

    // Creates the section (zero-filled) or opens the one another process
    // has open; existed() tells which. Empty when it cannot be created,
    // sized or mapped.
    static std::optional<SharedMemory> createOrOpen(std::string_view name, std::size_t size,
                                                    const Initialiser& initialise = {});
    // The same for a section that backs another kind of named object, whose
    // names must not meet those of plain sections.
    static std::optional<SharedMemory> createOrOpen(IpcKind kind, std::string_view name,
                                                    std::size_t size, const Initialiser& initialise);

    SharedMemory(SharedMemory&& other) noexcept;
    SharedMemory& operator=(SharedMemory&& other) noexcept;
    SharedMemory(const SharedMemory&) = delete;
    SharedMemory& operator=(const SharedMemory&) = delete;
    ~SharedMemory();

    bool existed() const { return existed_; }
    std::span<std::byte> bytes() const { return {static_cast<std::byte*>(view_), size_}; }
    explicit operator bool() const { return view_ != nullptr; }

    // Unmaps and, when this was the last user, removes the name.
    void close();

private:
    SharedMemory(ShmFile file, void* view, std::size_t size, bool existed);

    std::optional<ShmFile> file_;
    void* view_ = nullptr;
    std::size_t size_ = 0;
    bool existed_ = false;
};

}  // namespace qel::ipc
