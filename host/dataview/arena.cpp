/*
 * Appends texts to an offset space cut into blocks. add() fills the current block, doubling its
 * allocation and starting a new block when a text would not fit, and hands long texts to
 * addLarge(); offsets stay readable until clear().
 */
#include "host/dataview/arena.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace host::dataview {

namespace {
constexpr size_t kFirstBytes = 256;
}  // namespace

uint64_t Arena::add(std::string_view text) {
    const size_t n = text.size();
    // Past a quarter block (16384 bytes) a text gets its own allocation, so at most a quarter
    // block is left unused when a new block begins.
    if (n > kBlock / 4) return addLarge(text);
    if (current_ == SIZE_MAX || used_ + n > kBlock) {
        current_ = blocks_.size();
        blocks_.push_back(nullptr);
        currentOwned_ = owned_.size();
        owned_.emplace_back();
        used_ = 0;
        capacity_ = 0;
    }
    if (used_ + n > capacity_) {
        // A first text of 100 bytes allocates 256 and gets offset 0; a second of 200 needs 300, so
        // the block doubles to 512, the 100 bytes are copied and it gets offset 100. The cap is
        // clamped to kBlock, which still holds used_ + n.
        size_t cap = std::max(kFirstBytes, capacity_ * 2);
        while (cap < used_ + n) cap *= 2;
        cap = std::min(cap, kBlock);
        auto grown = std::make_unique_for_overwrite<char[]>(cap);
        if (used_) std::memcpy(grown.get(), owned_[currentOwned_].get(), used_);
        blocks_[current_] = grown.get();
        // The old bytes stay alive until the text (which may lie in them) is copied.
        owned_[currentOwned_].swap(grown);
        allocated_ += cap - capacity_;
        capacity_ = cap;
        if (n) std::memcpy(owned_[currentOwned_].get() + used_, text.data(), n);
    } else if (n) {
        std::memcpy(owned_[currentOwned_].get() + used_, text.data(), n);
    }
    const uint64_t off = (static_cast<uint64_t>(current_) << kBlockShift) + used_;
    used_ += n;
    return off;
}

uint64_t Arena::addLarge(std::string_view text) {
    const size_t n = text.size();
    // A text of 100000 bytes spans two blocks of the offset space, both pointing into its one
    // allocation, so at() reads it contiguously from the first.
    const size_t spans = (n + kBlock - 1) / kBlock;
    auto bytes = std::make_unique_for_overwrite<char[]>(n);
    std::memcpy(bytes.get(), text.data(), n);
    const uint64_t off = static_cast<uint64_t>(blocks_.size()) << kBlockShift;
    for (size_t i = 0; i < spans; ++i) blocks_.push_back(bytes.get() + i * kBlock);
    owned_.push_back(std::move(bytes));
    allocated_ += n;
    return off;
}

void Arena::clear() {
    blocks_.clear();
    blocks_.shrink_to_fit();
    owned_.clear();
    owned_.shrink_to_fit();
    // With no block being filled, the next add() starts block 0 again.
    current_ = SIZE_MAX;
    currentOwned_ = 0;
    used_ = 0;
    capacity_ = 0;
    allocated_ = 0;
}

void Arena::swap(Arena& other) noexcept {
    blocks_.swap(other.blocks_);
    owned_.swap(other.owned_);
    std::swap(current_, other.current_);
    std::swap(currentOwned_, other.currentOwned_);
    std::swap(used_, other.used_);
    std::swap(capacity_, other.capacity_);
    std::swap(allocated_, other.allocated_);
}

}  // namespace host::dataview
