// The automation class's fixed identities and names. Chosen once and never
// changed: clients and the registration file rely on them.
#pragma once

#include <string_view>

namespace qel::host::automation::identity {

inline constexpr std::string_view kClassName = "vqcom";
inline constexpr std::string_view kClassDescription = "vqcom Class";
inline constexpr std::string_view kProgId = "VQ_DOVE.vqcom.1";
inline constexpr std::string_view kVersionIndependentProgId = "VQ_DOVE.vqcom";
inline constexpr std::string_view kTypeLibraryDescription = "VQ_DOVE 1.0 Type Library";
inline constexpr std::string_view kTypeLibraryVersion = "1.0";

inline constexpr std::string_view kClassId = "{7B3E51C2-4A1D-4F0E-9C62-3D8A5E17B904}";
inline constexpr std::string_view kApplicationId = "{2F9C0A64-81B7-4D3E-A5F1-6C04E92D7B18}";
inline constexpr std::string_view kTypeLibraryId = "{C41E8D07-5B2A-4E96-8F3C-91A7D06E2B55}";
inline constexpr std::string_view kIvqcomId = "{9A6D2E31-0C4B-47F8-B1E5-58F3A0C79D26}";
inline constexpr std::string_view kIvqcom6240Id = "{E0B7F4A9-3D61-4C2E-97A8-0F5B12C6E843}";
inline constexpr std::string_view kEventsId = "{5D18C3F6-B92E-4A07-8E4D-A36F71B05C92}";

// The registration file's name under $XDG_DATA_HOME/qelvar/automation.
inline constexpr std::string_view kRegistrationFileName = "VQ_DOVE.vqcom.json";

}  // namespace qel::host::automation::identity
