/*
 * Keeps the last value read of each register, formats it for the list and sends edits to the core.
 * A reading arrives through SetValue; a flag register hands it to its fields, which cut out their
 * bits, and a CFlagForMode may then switch the bank. An edit runs from Click through WriteField to
 * WriteValue and does not touch the stored value, so the new one appears only with the next
 * SetValue. The access and owner pointers are borrowed and must stay valid while they are set.
 */
#include "host/datawin/register/reg_data.h"

#include <cstdio>

namespace qel::host {

CRegData::CRegData(std::uint32_t number, std::string name, std::uint32_t digits)
    : name_(std::move(name)), number_(number), digits_(digits) {}

void CRegData::SetValue(std::uint32_t value) {
    // Compared before the store; reading the same value again clears the mark.
    changed_ = value != value_ ? 1 : 0;
    value_ = value;
}

int CRegData::WriteValue(std::uint32_t value) {
    if (value == value_) return 1;
    std::uint32_t max = 0;
    // Two digits give 15, then 255. From eight digits on the result stays 0xFFFFFFFF, as the
    // wrapped product ends in the same bits.
    for (std::uint32_t i = 0; i < digits_; ++i) max = max * 16 + 15;
    if (value > max) {
        if (access_) access_->errors.number(kRegisterOutOfRange);
        return 0;
    }
    if (!access_ || !access_->core || !access_->core->IN1_Put_reg) return 0;
    // The core takes the bits as they are; a value above 0x7FFFFFFF is not
    // negative to the target.
    if (access_->core->IN1_Put_reg(static_cast<std::int32_t>(number_), static_cast<std::int32_t>(value))) return 1;
    access_->errors.current();
    return 0;
}

std::string CRegData::GetValueText() const {
    // The reader bounds digits to 8, so the text is at most 32 characters.
    const int width = static_cast<int>(digits_);
    char text[40];
    switch (radix_) {
    case 2: {
        // Four bits for each hex digit, highest first: two digits and the value 5 give "00000101".
        std::string bits(4 * digits_, '0');
        for (std::size_t i = 0; i < bits.size(); ++i) {
            const std::size_t bit = bits.size() - 1 - i;
            if (bit < 32 && (value_ >> bit) & 1u) bits[i] = '1';
        }
        return bits;
    }
    case 10:
        // The width is only a minimum: with two digits 7 gives "07" and 255 gives "255".
        std::snprintf(text, sizeof text, "%0*lu", width, static_cast<unsigned long>(value_));
        return text;
    default:
        std::snprintf(text, sizeof text, "%0*lX", width, static_cast<unsigned long>(value_));
        return text;
    }
}

void CRegData::SetRadix(std::uint32_t radix) {
    radix_ = radix == 2 || radix == 10 ? radix : 16;
}

CFlagData::CFlagData(std::uint32_t position, std::string name, std::uint32_t width)
    : width_(width), position_(position), name_(std::move(name)), valueText_(1, '0') {}

std::uint32_t CFlagData::Mask() const {
    // Shifting a 32-bit value by 32 is undefined, hence the separate case; a width of 3 gives 7.
    return width_ >= 32 ? 0xFFFFFFFFu : (1u << width_) - 1u;
}

bool CFlagData::store(std::uint32_t registerValue) {
    const std::uint32_t v = (registerValue >> (position_ % 32)) & Mask();
    const bool changed = v != value_;
    valueColour_ = changed ? kRegisterValueRed : kRegisterValueBlack;
    value_ = v;
    valueText_ = std::to_string(width_ < 2 ? (v & 1u) : v);
    return changed;
}

void CFlagData::Update(std::uint32_t registerValue) { store(registerValue); }

void CFlagForMode::Update(std::uint32_t registerValue) {
    // Only a change switches the bank. The field starts at 0, so a first reading of 0 makes no
    // call.
    if (!store(registerValue)) return;
    const RegisterAccess* access = Owner() ? Owner()->Access() : nullptr;
    if (access && access->selectBank) access->selectBank(Value() == 1 ? 1 : 0);
}

int CFlagData::Click() {
    if (!owner_) return 0;
    const std::uint32_t mask = Mask();
    std::uint32_t next = 0;
    if (width_ < 2) {
        next = (value_ + 1) & mask;
    } else {
        const RegisterAccess* access = owner_->Access();
        if (!access || !access->askValue) return 0;
        const std::optional<std::uint32_t> asked = access->askValue(name_, valueText_, value_);
        // A cancelled dialog counts as unchanged, not as a failure.
        if (!asked) return 1;
        if (*asked > mask) {
            access->errors.number(kRegisterOutOfRange);
            return 0;
        }
        next = *asked;
    }
    return owner_->WriteField(*this, next);
}

CFlagReg::CFlagReg(std::uint32_t number, std::string name, std::uint32_t digits)
    : CRegData(number, std::move(name), digits) {
    SetListed(0);
    setRadixRaw(2);
}

void CFlagReg::SetValue(std::uint32_t value) {
    // The register's own value is stored first, so a bank switch set off by a field already finds
    // the new one.
    CRegData::SetValue(value);
    for (const auto& field : fields_) field->Update(value);
}

std::string CFlagReg::GetValueText() const {
    std::string picture;
    for (const auto& field : fields_) {
        // A set one-bit field "C", a clear one and a wider field holding 3 give "C-3".
        if (field->Width() > 1)
            picture += std::to_string(field->Value());
        else if (field->Width() == 1 && field->Value())
            picture.append(field->Name());
        else if (field->Width() == 1)
            picture.push_back('-');
    }
    return picture;
}

void CFlagReg::AddField(std::unique_ptr<CFlagData> field) {
    field->SetOwner(this);
    fields_.push_back(std::move(field));
}

int CFlagReg::WriteField(const CFlagData& field, std::uint32_t fieldValue) {
    // Positions count modulo 32, as when the field is read.
    const std::uint32_t shift = field.Position() % 32;
    const std::uint32_t m = field.Mask() << shift;
    // With value 0xF0, position 4, width 2 and field value 1, m is 0x30 and the result 0xC0 + 0x10
    // = 0xD0. The other bits are those of the last reading.
    const std::uint32_t next = (Value() & ~m) + ((fieldValue << shift) & m);
    return WriteValue(next);
}

}  // namespace qel::host
