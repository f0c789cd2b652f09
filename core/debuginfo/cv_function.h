// Function records and the evaluator's parameter descriptors.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/debuginfo/cv_variable.h"
#include "platform/portable_types.h"

class QEL_EXPORT CVFunction {
public:
    virtual ~CVFunction();
    virtual void SetName(const char* name) = 0;
    virtual const char* GetName() const = 0;
    virtual void SetLowAddr(std::uint32_t address) = 0;
    virtual std::uint32_t GetLowAddr() const = 0;
    virtual void SetHighAddr(std::uint32_t address) = 0;
    virtual std::uint32_t GetHighAddr() const = 0;
    virtual void SetStartScope(std::uint32_t value) = 0;
    virtual std::uint32_t GetStartScope() const = 0;
    virtual void SetReturnType(std::uint32_t typeId) = 0;
    virtual std::uint32_t GetReturnType() const = 0;
    virtual void SetClassType(std::uint32_t typeId) = 0;
    virtual std::uint32_t GetClassType() const = 0;
    virtual void SetArtificial(std::int32_t value) = 0;
    virtual void SetArtificialFlag(std::uint8_t flag) = 0;
    virtual bool IsArtificial() const = 0;
    virtual void SetExternal(std::int32_t value) = 0;
    virtual void SetExternalFlag(std::uint8_t flag) = 0;
    virtual bool IsExternal() const = 0;
    virtual void SetAccessibility(std::uint32_t value) = 0;
    virtual std::uint32_t GetAccessibility() const = 0;
    virtual const CVVariableList* GetParameters() const = 0;
    virtual void AppendParameter(CVVariable* parameter) = 0;
    virtual void ClearParameters() = 0;
    virtual bool ContainsAddr(std::uint32_t address) const = 0;
    virtual void Write(UnitWriter& out) const = 0;
    virtual bool ReadInPlace(UnitImage& image) = 0;
    virtual void ReleaseInPlace() = 0;
};

// A fresh record covers no address (low 1, high 0). The parameter records
// are also local variables of the function's scope and belong to the
// database, not to the record.
class QEL_EXPORT CVFunctionImpl : public CVFunction {
public:
    QEL_POOLED_RECORD;
    CVFunctionImpl() = default;
    CVFunctionImpl(const CVFunctionImpl&) = delete;
    CVFunctionImpl& operator=(const CVFunctionImpl&) = delete;
    ~CVFunctionImpl() override;

    // Completes a declaration into a definition: every field, the parameter
    // pointers included, taken through the source's getters.
    void Assign(const CVFunction& source);

    void SetName(const char* name) override { name_ = name; }
    const char* GetName() const override { return name_; }
    void SetLowAddr(std::uint32_t address) override { low_ = address; }
    std::uint32_t GetLowAddr() const override { return low_; }
    void SetHighAddr(std::uint32_t address) override { high_ = address; }
    std::uint32_t GetHighAddr() const override { return high_; }
    void SetStartScope(std::uint32_t value) override { startScope_ = value; }
    std::uint32_t GetStartScope() const override { return startScope_; }
    void SetReturnType(std::uint32_t typeId) override { returnType_ = typeId; }
    std::uint32_t GetReturnType() const override { return returnType_; }
    void SetClassType(std::uint32_t typeId) override { classType_ = typeId; }
    std::uint32_t GetClassType() const override { return classType_; }
    void SetArtificial(std::int32_t value) override { artificial_ = value != 0; }
    void SetArtificialFlag(std::uint8_t flag) override { artificial_ = flag; }
    bool IsArtificial() const override { return artificial_ != 0; }
    void SetExternal(std::int32_t value) override { external_ = value != 0; }
    void SetExternalFlag(std::uint8_t flag) override { external_ = flag; }
    bool IsExternal() const override { return external_ != 0; }
    void SetAccessibility(std::uint32_t value) override { accessibility_ = value; }
    std::uint32_t GetAccessibility() const override { return accessibility_; }
    const CVVariableList* GetParameters() const override { return &parameters_; }
    void AppendParameter(CVVariable* parameter) override;
    void ClearParameters() override { parameters_.clear(); }
    bool ContainsAddr(std::uint32_t address) const override {
        return low_ <= address && address <= high_;
    }
    void Write(UnitWriter& out) const override;
    bool ReadInPlace(UnitImage& image) override;
    void ReleaseInPlace() override;

    // A tagged function record taken from the image and re-linked.
    static CVFunction* ReadTagged(UnitImage& image);

private:
    const char* name_ = nullptr;
    std::uint32_t low_ = 1;
    std::uint32_t high_ = 0;
    std::uint32_t startScope_ = 0;
    std::uint32_t returnType_ = 0;
    std::uint32_t classType_ = 0;
    std::uint32_t accessibility_ = 0;
    CVVariableList parameters_;
    std::uint8_t artificial_ = 0;
    std::uint8_t external_ = 0;
};

// One actual argument type as the evaluator parsed it; the database chooses
// among overloads with a list of them.
class QEL_EXPORT CParameter {
public:
    CParameter() = default;
    CParameter(const CParameter&) = default;
    CParameter& operator=(const CParameter&) = default;
    virtual ~CParameter();

    std::string typeName;                  // typedef, tag or class name; empty when none
    std::string scopeName;                 // qualifying class scope; empty when none
    std::vector<std::uint32_t> kinds;      // type kind codes, outside in; 20 per pointer level
    bool isSigned = false;                 // false when written unsigned
};
