// Line-number blocks (BB5): source files and their lines, included files as
// nested blocks.
#include "core/loaders/ieee695/ieee695_codes.h"
#include "core/loaders/ieee695/ieee695_debug_reader.h"
#include "core/loaders/ieee695/ieee695_registration.h"
#include "core/loaders/ieee695/ieee695_symbols.h"
#include "core/symbols/dos_path.h"
#include "core/symbols/srcline.h"

namespace qel::core::loaders::ieee695 {

void Ieee695DebugReader::lineBlock(int depth) {
    if (depth > kDeepestNesting) throw Ieee695FormatError();
    in_.number();
    // Names written "//d/dir/file" are drive-letter paths.
    const std::string file = convertPathToDos(in_.name());
    SRCLINE_AddSrcFile(file.c_str(), "");
    registerSourceName(file, in_.position());
    if (in_.fieldFollows()) in_.skipNumbers(6);  // date and time
    for (;;) {
        switch (in_.byte()) {
            case record::kAssign: {
                in_.expect(letter::kN);
                in_.number();
                const std::uint32_t address = in_.value();
                // A line address before any line number has no line to place.
                if (!currentLine_) throw Ieee695FormatError();
                ieee695Registered(SRCLINE_AddLine(*currentLine_, address));
                break;
            }
            case record::kName:
                in_.number();
                in_.name();
                break;
            case record::kAttribute:
                switch (in_.byte()) {
                    case letter::kI: readAti(); break;
                    case letter::kX: readAtx(); break;
                    case letter::kN:
                        in_.skipNumbers(3);
                        currentLine_ = in_.number();
                        in_.number();  // column
                        break;
                    default: throw Ieee695FormatError();
                }
                break;
            case record::kBlockBegin:
                if (in_.number() != block::kLines) throw Ieee695FormatError();
                lineBlock(depth + 1);
                // Lines after the included file are this file's again.
                SRCLINE_AddSrcFile(file.c_str(), "");
                break;
            case record::kBlockEnd: return;
            default: throw Ieee695FormatError();
        }
    }
}

}  // namespace qel::core::loaders::ieee695
