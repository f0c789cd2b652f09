// Location steps: one operation of a stack-machine location expression, in
// the numbering of the DWARF 2 location operations, with up to two operands.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "core/debuginfo/pooled_record.h"
#include "core/debuginfo/small_block_pools.h"
#include "core/debuginfo/type_kind.h"
#include "platform/portable_types.h"

class UnitWriter;
class UnitImage;
class UnitFixedPart;

class QEL_EXPORT CVLocation {
public:
    virtual ~CVLocation();
    virtual void SetOp(std::uint32_t op) = 0;
    virtual std::uint32_t GetOp() const = 0;
    virtual void SetOperand1(std::uint32_t value) = 0;
    virtual std::uint32_t GetOperand1() const = 0;
    virtual void SetOperand2(std::uint32_t value) = 0;
    virtual std::uint32_t GetOperand2() const = 0;
    virtual void SetOperandCount(std::uint32_t count) = 0;
    virtual std::uint32_t GetOperandCount() const = 0;
};

// A location: the steps in order. The list holds the steps, it does not own
// them; they belong to their pool.
using CVLocationList = qel::core::debuginfo::SmallList<CVLocation*>;

class QEL_EXPORT CVLocationImpl : public CVLocation {
public:
    QEL_POOLED_RECORD;
    CVLocationImpl() = default;
    explicit CVLocationImpl(const CVLocation& source);
    ~CVLocationImpl() override;

    void SetOp(std::uint32_t op) override { op_ = op; }
    std::uint32_t GetOp() const override { return op_; }
    void SetOperand1(std::uint32_t value) override { operand1_ = value; }
    std::uint32_t GetOperand1() const override { return operand1_; }
    void SetOperand2(std::uint32_t value) override { operand2_ = value; }
    std::uint32_t GetOperand2() const override { return operand2_; }
    void SetOperandCount(std::uint32_t count) override { count_ = count; }
    std::uint32_t GetOperandCount() const override { return count_; }

    // Steps carry no tag: their owner knows what follows.
    static void WriteStep(const CVLocation& step, UnitWriter& out);
    // A step's fixed part where it lies; null (and the image failed) when it
    // does not fit or is no step.
    static CVLocation* ReadStep(UnitImage& image);

protected:
    virtual std::uint32_t classNumber() const;

private:
    std::uint32_t op_ = kLocationNop;
    std::uint32_t operand1_ = 0;
    std::uint32_t operand2_ = 0;
    std::uint32_t count_ = 0;
};

// A step copied for a resident copy of the on-demand database.
class QEL_EXPORT CVLocationCopy : public CVLocationImpl {
public:
    QEL_POOLED_RECORD;
    explicit CVLocationCopy(const CVLocation& source);
    ~CVLocationCopy() override;

protected:
    std::uint32_t classNumber() const override;
};

// The number a variable without a place holds: the low and the high 32
// bits of a location that is one value step; nothing for any other.
struct LocationValue {
    std::uint32_t low = 0;
    std::uint32_t high = 0;
};
QEL_EXPORT std::optional<LocationValue> locationValue(const CVLocationList* steps);

// Appends a copy of every step of source to target, in order.
QEL_EXPORT void copyLocationSteps(const CVLocationList& source, CVLocationList& target);
// Writes a location as its step count and the steps; reads it back in place.
void writeLocationList(const CVLocationList& steps, UnitWriter& out);
bool readLocationList(UnitImage& image, CVLocationList& steps);
