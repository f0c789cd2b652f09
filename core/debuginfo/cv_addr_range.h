// The address range a scope covers: both ends belong to it.
#pragma once

#include <cstdint>

#include "platform/portable_types.h"

// Neither end is checked against the other here; implementations decide how the ends are stored.
class QEL_EXPORT CVAddrRange {
public:
    virtual void SetLow(std::uint32_t address) = 0;
    virtual std::uint32_t GetLow() const = 0;
    virtual void SetHigh(std::uint32_t address) = 0;
    virtual std::uint32_t GetHigh() const = 0;
    virtual bool Contains(std::uint32_t address) const = 0;
    virtual ~CVAddrRange();
};

// Inherits virtually, so a class that also reaches CVAddrRange by another path shares a single
// base.
class QEL_EXPORT CVAddrRangeImpl : public virtual CVAddrRange {
public:
    CVAddrRangeImpl(std::uint32_t low, std::uint32_t high) : low_(low), high_(high) {}
    ~CVAddrRangeImpl() override;

    void SetLow(std::uint32_t address) override { low_ = address; }
    std::uint32_t GetLow() const override { return low_; }
    void SetHigh(std::uint32_t address) override { high_ = address; }
    std::uint32_t GetHigh() const override { return high_; }
    // With low 0x100 and high 0x10F, 0x10F is inside and 0x110 is not. Equal ends cover one
    // address; low above high covers none.
    bool Contains(std::uint32_t address) const override {
        return low_ <= address && address <= high_;
    }

private:
    std::uint32_t low_;
    std::uint32_t high_;
};
