// Where the module tests find their little library: built beside them.
#pragma once

namespace qel::module {
inline constexpr const char* kTestModule = QEL_TEST_MODULE_PATH;
}
