// Registering what the debug information part makes with the database. A
// refused registration ends the load with CLoadError 1585 naming the record
// and its position in the part, so that a load never reports success with
// records missing.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "core/api/cppdb.h"

namespace qel::core::loaders::ieee695 {

void registerType(const std::string& name, std::unique_ptr<CVType> record, std::uint32_t id);
void registerBasicType(const char* name, std::unique_ptr<CVType> record, std::uint32_t id);
void registerMember(const std::string& name, std::unique_ptr<CVVariable> record, std::uint32_t id,
                    std::uint32_t classId);
void registerVariable(const std::string& name, std::unique_ptr<CVVariable> record, std::uint32_t id,
                      eScope scope);
void registerFunction(const std::string& name, std::unique_ptr<CVFunction> record, std::uint32_t id);
void registerFileScope(const std::string& name, std::uint32_t id);
void registerSourceName(const std::string& name, std::uint32_t position);

}  // namespace qel::core::loaders::ieee695
