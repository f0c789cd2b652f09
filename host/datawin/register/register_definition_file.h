// The register definition file: which registers the register window lists,
// in which order, with how many digits and of which kind, and the bit fields
// of each flag register.
//
//   [Register]
//   name = number, digits, kind     kind 0 plain, 1 bank 0, 2 bank 1, 3 flags
//   [FLG]
//   name = position, width, kind    kind 0 a field, 1 the bank-selecting field
#pragma once

#include "host/datawin/register/reg_data.h"
#include "host/frame/dialogs/dialog_errors.h"
#include "platform/portable_types.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <istream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace qel::host {

inline constexpr int kRegisterFileMissing = 801;
inline constexpr int kRegisterFileBadLine = 802;
inline constexpr int kRegisterFileNoMemory = 803;
// The display mode the window starts in; the file's names change it.
inline constexpr int kRegisterViewModeDefault = 6;
// The longest name of a register or bit field; a line with a longer one is
// a bad line. A field's button is as wide as the longer of its name and its
// bits, so no name makes it wider than a field of all 32 bits, and a flag
// register's picture stays at most this many characters a field.
inline constexpr std::size_t kMaxRegisterNameLength = 32;

struct RegisterDefinition {
    // All registers in file order, and the flag registers among them.
    std::vector<std::unique_ptr<CRegData>> registers;
    std::vector<CFlagReg*> flagRegisters;
    int mode = kRegisterViewModeDefault;
};

// The file beside the running program: RDFNAME of "RegisterWindow", or the
// application's name when that is empty, with ".rdf".
QEL_EXPORT std::filesystem::path RegisterDefinitionFile(const std::filesystem::path& programFolder,
                                                        const std::string& rdfName,
                                                        const std::string& applicationName);

// Far beyond any register definition (a 48 KB file is a large one).
inline constexpr std::uint64_t kMaxRegisterFileBytes = std::uint64_t(4) << 20;
// The whole of the file when it is a regular file of at most
// kMaxRegisterFileBytes; else nothing, with 801 shown (and, but for a file
// that is not there, the file and why).
QEL_EXPORT std::optional<std::string> ReadRegisterFileText(const std::filesystem::path& file, const DialogErrors& errors);

// Reads a definition; 1, or 0 after the error was shown (a bad register line
// or a missing "[Register]" fails, bad bit-field lines are skipped). Bad
// lines give one error 802 naming the file, the first of them and their count.
QEL_EXPORT int ReadRegisterDefinition(std::istream& in, RegisterDefinition& definition,
                                      const DialogErrors& errors, const std::string& file = {});
// The same from a file; one that cannot be opened shows 801.
QEL_EXPORT int ReadRegisterDefinitionFile(const std::filesystem::path& file, RegisterDefinition& definition,
                                          const DialogErrors& errors);

}  // namespace qel::host
