// Loads made by the IEEE-695 and symbol-file tests: files written at test
// time into the test's folder and loaded through LOAD_File, with what the
// tables and the database hold afterwards.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/api/cppdb.h"
#include "ieee695_writer.h"
#include "pipeline_fixture.h"

namespace qel::core::loaders::test {

class Ieee695LoadTest : public PipelineTest {
protected:
    // LOAD_File of the bytes as file type 5; 1 or 0.
    int loadIeee(const std::vector<std::uint8_t>& bytes, std::int32_t kind = 5, std::int32_t crossType = -1);
    int loadIeee(Ieee695File& file, std::int32_t kind = 5, std::int32_t crossType = -1) {
        return loadIeee(file.build(), kind, crossType);
    }
    // A file whose debug part is `debug` alone.
    int loadDebug(const Ieee695Debug& debug, std::int32_t crossType = -1);

    std::uint32_t error() const;
    std::string errorText() const;

    // What the load left: the global label, symbol or bit symbol of a name.
    static bool globalLabel(const char* name, std::uint32_t& value);
    static bool bitSymbol(const char* name, std::uint32_t& address, std::uint32_t& bit);
    static int sectionCount();
    static bool tablesEmpty();

    std::string ieeePath_ = folder_.path("prog.xvn");
};

}  // namespace qel::core::loaders::test
