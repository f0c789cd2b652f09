// The register window's model objects: one register of the target (plain,
// bank 0, bank 1 or flag register) and the bit fields of a flag register.
// They hold the last values read, format them for the list and write new
// values through the core; the window only draws them.
#pragma once

#include "host/frame/app/core_functions.h"
#include "host/frame/dialogs/dialog_errors.h"
#include "platform/portable_types.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace qel::host {

inline constexpr std::uint32_t kRegisterValueRed = 0x000000FF;    // 0x00BBGGRR
inline constexpr std::uint32_t kRegisterValueBlack = 0x00000000;
inline constexpr int kRegisterOutOfRange = 800;

// What the registers reach outside themselves: the core, the error display,
// the "Set Value" dialog for a field of several bits (name, value text, value;
// nothing on cancel) and the window's bank switch.
struct RegisterAccess {
    const CoreFunctions* core = nullptr;
    DialogErrors errors;
    std::function<std::optional<std::uint32_t>(const std::string& name, const std::string& text,
                                                std::uint32_t value)>
        askValue;
    std::function<void(int bank)> selectBank;
};

class QEL_EXPORT CRegData {
public:
    CRegData(std::uint32_t number, std::string name, std::uint32_t digits);
    virtual ~CRegData() = default;
    CRegData(const CRegData&) = delete;
    CRegData& operator=(const CRegData&) = delete;

    virtual void SetValue(std::uint32_t value);
    // 1 when written or equal to the stored value, 0 after a shown error.
    virtual int WriteValue(std::uint32_t value);
    virtual std::string GetValueText() const;

    void SetAccess(const RegisterAccess* access) { access_ = access; }
    const RegisterAccess* Access() const { return access_; }

    const std::string& Name() const { return name_; }
    std::uint32_t Value() const { return value_; }
    std::uint32_t Number() const { return number_; }
    std::uint32_t Digits() const { return digits_; }
    std::uint32_t Radix() const { return radix_; }
    // 2, 10 or 16; anything else stores 16.
    void SetRadix(std::uint32_t radix);
    std::uint32_t Listed() const { return listed_; }
    void SetListed(std::uint32_t listed) { listed_ = listed; }
    std::uint32_t Changed() const { return changed_; }

protected:
    void setRadixRaw(std::uint32_t radix) { radix_ = radix; }

private:
    std::string name_;
    std::uint32_t value_ = 0;
    std::uint32_t number_;
    std::uint32_t digits_;
    std::uint32_t radix_ = 16;
    std::uint32_t listed_ = 1;
    std::uint32_t changed_ = 0;
    const RegisterAccess* access_ = nullptr;
};

class QEL_EXPORT CBank0Reg : public CRegData {
public:
    using CRegData::CRegData;
};

class QEL_EXPORT CBank1Reg : public CRegData {
public:
    using CRegData::CRegData;
};

class CFlagReg;

class QEL_EXPORT CFlagData {
public:
    CFlagData(std::uint32_t position, std::string name, std::uint32_t width);
    virtual ~CFlagData() = default;
    CFlagData(const CFlagData&) = delete;
    CFlagData& operator=(const CFlagData&) = delete;

    virtual void Update(std::uint32_t registerValue);

    const std::string& Name() const { return name_; }
    std::uint32_t Value() const { return value_; }
    std::uint32_t Width() const { return width_; }
    std::uint32_t Position() const { return position_; }
    CFlagReg* Owner() const { return owner_; }
    void SetOwner(CFlagReg* owner) { owner_ = owner; }
    // width one-bits; all 32 for a width of 32 or more.
    std::uint32_t Mask() const;
    // What the value control shows, and in which colour (0x00BBGGRR).
    const std::string& ValueText() const { return valueText_; }
    std::uint32_t ValueColour() const { return valueColour_; }
    // The click on the name button: toggles a one-bit field, asks for the
    // value of a wider one; 1 when written or unchanged, 0 otherwise.
    int Click();

protected:
    // 1 when the stored value changed.
    bool store(std::uint32_t registerValue);

private:
    std::uint32_t value_ = 0;
    std::uint32_t width_;
    std::uint32_t position_;
    std::string name_;
    CFlagReg* owner_ = nullptr;
    std::string valueText_;
    std::uint32_t valueColour_ = kRegisterValueBlack;
};

// The field whose value selects the register bank the window shows.
class QEL_EXPORT CFlagForMode : public CFlagData {
public:
    using CFlagData::CFlagData;
    void Update(std::uint32_t registerValue) override;
};

class QEL_EXPORT CFlagReg : public CRegData {
public:
    CFlagReg(std::uint32_t number, std::string name, std::uint32_t digits);

    void SetValue(std::uint32_t value) override;
    std::string GetValueText() const override;

    int FieldCount() const { return static_cast<int>(fields_.size()); }
    CFlagData& Field(int index) const { return *fields_.at(static_cast<std::size_t>(index)); }
    void AddField(std::unique_ptr<CFlagData> field);
    // Writes the register with one field replaced (an unchanged field writes
    // nothing).
    int WriteField(const CFlagData& field, std::uint32_t fieldValue);

private:
    std::vector<std::unique_ptr<CFlagData>> fields_;
};

}  // namespace qel::host
