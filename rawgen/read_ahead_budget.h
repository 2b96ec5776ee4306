// A limit on the bytes of files read ahead of the walk and held until the
// walk takes their conversions, shared by the threads that read them.
#pragma once

#include <atomic>
#include <cstddef>
#include <optional>
#include <utility>

namespace wad::rawgen {

class ReadAheadBudget {
public:
    explicit ReadAheadBudget(std::size_t limit) : limit_(limit) {}
    ReadAheadBudget(const ReadAheadBudget&) = delete;
    ReadAheadBudget& operator=(const ReadAheadBudget&) = delete;

    // A part of the budget, given back when it goes.
    class Share {
    public:
        Share() = default;
        Share(Share&& other) noexcept
            : budget_(std::exchange(other.budget_, nullptr)), bytes_(other.bytes_) {}
        Share& operator=(Share&& other) noexcept {
            if (this != &other) {
                give_back();
                budget_ = std::exchange(other.budget_, nullptr);
                bytes_ = other.bytes_;
            }
            return *this;
        }
        ~Share() { give_back(); }

    private:
        friend class ReadAheadBudget;
        Share(ReadAheadBudget* budget, std::size_t bytes) : budget_(budget), bytes_(bytes) {}
        void give_back() {
            if (budget_) budget_->used_.fetch_sub(bytes_, std::memory_order_relaxed);
            budget_ = nullptr;
        }
        ReadAheadBudget* budget_ = nullptr;
        std::size_t bytes_ = 0;
    };

    // A share of this many bytes, or nothing when it would pass the limit.
    std::optional<Share> take(std::size_t bytes) {
        std::size_t used = used_.load(std::memory_order_relaxed);
        do {
            if (bytes > limit_ - used) return std::nullopt;
        } while (!used_.compare_exchange_weak(used, used + bytes, std::memory_order_relaxed));
        return Share(this, bytes);
    }

private:
    const std::size_t limit_;
    std::atomic<std::size_t> used_{0};
};

}  // namespace wad::rawgen
