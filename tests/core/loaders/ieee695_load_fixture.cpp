/*
 * Each load writes its bytes over the same file in the test folder and passes it to LOAD_File with
 * file type 5. The tests then judge a load by process-wide state: the error state and the symbol,
 * line and type tables. The queries therefore describe the latest load and belong after it.
 */
#include "ieee695_load_fixture.h"

#include "core/api/load.h"
#include "core/symbols/srcline.h"
#include "core/symbols/symtab.h"
#include "core/target/error_state.h"

namespace qel::core::loaders::test {

int Ieee695LoadTest::loadIeee(const std::vector<std::uint8_t>& bytes, std::int32_t kind, std::int32_t crossType) {
    writeBytes(ieeePath_, bytes);
    return LOAD_File(ieeePath_.c_str(), "", kind, 5, crossType, nullptr, 0, "", "Qelvar");
}

int Ieee695LoadTest::loadDebug(const Ieee695Debug& debug, std::int32_t crossType) {
    Ieee695File file;
    file.debug = debug;
    return loadIeee(file, 5, crossType);
}

std::uint32_t Ieee695LoadTest::error() const { return errorState().error(); }

std::string Ieee695LoadTest::errorText() const {
    const char* text = errorState().text(0);
    return text ? text : "";
}

bool Ieee695LoadTest::globalLabel(const char* name, std::uint32_t& value) {
    return SYMTAB_SymToValPreferLabel(name, &value) == 1;
}

bool Ieee695LoadTest::bitSymbol(const char* name, std::uint32_t& address, std::uint32_t& bit) {
    return SYMTAB_BitToVal(name, &address, &bit) == 1;
}

int Ieee695LoadTest::sectionCount() {
    // Section indexes run without gaps from 0, so the first index refused equals the count.
    int n = 0;
    const char *name = nullptr, *attributes = nullptr, *object = nullptr;
    std::uint32_t start = 0, size = 0;
    while (SYMTAB_GetSection(n, &name, &start, &size, &attributes, &object)) ++n;
    return n;
}

bool Ieee695LoadTest::tablesEmpty() {
    const char* name = nullptr;
    std::uint32_t value = 0;
    // Asking for index 0 is enough to find a table filled; type id 0x10 must be unknown as well.
    return SYMTAB_GetGlobalLabel(0, &name, &value) == 0 && SYMTAB_GetGlobalSym(0, &name, &value) == 0 &&
           sectionCount() == 0 && SRCLINE_IsEmpty() == 1 && RefDebugInfo::ID2Type(0x10) == nullptr;
}

}  // namespace qel::core::loaders::test
