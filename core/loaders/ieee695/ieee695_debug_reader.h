// The debug information part: type blocks (BB1), module blocks (BB3) with
// their function and local blocks (BB4, BB6), line-number blocks (BB5) and
// assembler module blocks (BB10, BB11) into the database, the symbol tables
// and the line tables.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "core/api/cppdb.h"
#include "core/loaders/ieee695/ieee695_file_parts.h"
#include "core/loaders/ieee695/ieee695_input.h"

namespace qel::core::loaders::ieee695 {

class Ieee695DebugReader {
public:
    Ieee695DebugReader(Ieee695Input& in, const Ieee695SectionTable& sections, std::int32_t crossType,
                       bool revisionF);

    // Throws Ieee695FormatError when a block is not as described, CLoadError
    // 1553 on a cancel (looked at after each outermost block), 1550 or 1585
    // when a table refuses an entry. `partSize` is the progress total.
    void read(std::uint32_t partSize);

private:
    // The tables of one type block: bit-field types by type id, and the
    // members (by id) whose type may still turn out to be a bit field.
    struct BitField {
        std::uint32_t bits;
        std::uint32_t base;
    };
    struct TypeBlockTables {
        std::map<std::uint32_t, BitField> bitFields;
        std::multimap<std::uint32_t, std::uint32_t> pendingMembers;
    };
    // The last ATN record of a block: the variable the next ASN places.
    struct Atn {
        std::uint32_t index = 0;
        std::uint32_t type = 0;
        std::uint32_t attribute = 0;
    };
    struct BlockHeader {
        std::string name;
        std::uint32_t typeIndex;
        std::uint32_t start;
    };

    void addBasicTypes();

    // Type block.
    void typeBlock();
    void readType(std::uint32_t id, std::uint32_t code, TypeBlockTables& tables);
    void readMembers(std::uint32_t classId, TypeBlockTables& tables);
    void bitFieldType(std::uint32_t id, std::uint32_t bits, std::uint32_t base, TypeBlockTables& tables);
    std::uint32_t resolveBasicType(std::uint32_t id) const;
    std::uint32_t bitOffset(std::uint32_t basicType, std::uint32_t offset, std::uint32_t bits) const;

    // Module, function and local blocks.
    void moduleBlock();
    void moduleAtn();
    void functionBlock(std::uint32_t kind, int depth);
    void unnamedBlock(const BlockHeader& header, int depth);
    void namedFunction(std::uint32_t kind, const BlockHeader& header, int depth);
    std::uint32_t functionRecords(std::uint32_t context, int depth);
    void functionAtn(Atn& atn, std::uint32_t context);
    std::int32_t revisionFFrameOffset();
    BlockHeader blockHeader();
    bool makeVariable(std::uint32_t type, std::uint32_t attribute, std::uint32_t context,
                      std::uint32_t value);
    void readAti();
    void readAtx();

    // Line-number blocks.
    void lineBlock(int depth);

    // Assembler module blocks.
    void asmModuleBlock();
    void moduleSection(const std::string& moduleName);

    // A referenced type index: above 0xFF it belongs to this module.
    std::uint32_t typeId(std::uint32_t index) const { return index > 0xFF ? index + base_ : index; }

    Ieee695Input& in_;
    const Ieee695SectionTable& sections_;
    std::int32_t crossType_;
    bool revisionF_;

    // Ids of this module's types are its TY indices plus base; count grows
    // with every TY record and every structure member, and base takes it at
    // the end of every module block.
    std::uint32_t base_ = 0;
    std::uint32_t count_ = 0;
    std::string currentName_;
    Atn moduleAtn_;
    // The line the next line ASN places; none before the first line ATN.
    std::optional<std::uint32_t> currentLine_;
    // Set by a type block, cleared by an assembler module block: the type
    // block opened the file scope its module block then fills.
    bool typeBlockSeen_ = false;
    int unnamedDepth_ = 0;
    // Function and local scopes this part opened and has not closed.
    int localScopesOpen_ = 0;
    // Unnamed blocks outside every function: their variables go to the
    // module's file scope, which has no local scope to hold them.
    int fileLevelBlocks_ = 0;
};

}  // namespace qel::core::loaders::ieee695
