// The program image: the memory contents a reader found, as a list of blocks
// in the order they were added. It neither merges nor sorts; the download
// decides how the blocks are sent.
#pragma once

#include <cstdint>
#include <list>

#include "core/loaders/download_block.h"

namespace qel::core::loaders {

class DownloadImage {
public:
    DownloadImage() = default;
    virtual ~DownloadImage() = default;
    // Sends the image to the target; this plain image has nowhere to send it.
    virtual bool Download() { return true; }

    DownloadImage(const DownloadImage&) = delete;
    DownloadImage& operator=(const DownloadImage&) = delete;

    // Takes the block's bytes over. A block that would reach past the 24-bit
    // address space is refused with CLoadError 1552 naming it: its address
    // could not be carried by the download frame and would wrap onto low
    // memory.
    void Add(DownloadBlock&& block);

    const std::list<DownloadBlock>& blocks() const { return blocks_; }
    std::list<DownloadBlock>& blocks() { return blocks_; }
    std::uint32_t count() const { return count_; }
    // Bytes in all blocks, the whole of the download's progress.
    std::uint64_t total() const { return total_; }

private:
    std::list<DownloadBlock> blocks_;
    std::uint32_t count_ = 0;
    std::uint64_t total_ = 0;
};

}  // namespace qel::core::loaders
