/*
 * Answers the host's questions about file dialogs, help, title and language through plain C
 * functions. Most answers are constants from the fixed texts, so the pointers stay valid and the
 * caller frees nothing. The extension lists are read as a pair of calls, a count and then a member
 * by index, where an index outside the list gives null. For the UPLOADMOT and UPLOADHEX lists both
 * calls ask the target whether it offers the service, so their length is 0 or 1.
 */
#include "core/api/env.h"
#include "core/target/fixed_texts.h"
#include "core/target/target_link_hooks.h"
#include "platform/system/language.h"

#include <array>

namespace texts = qel::core::texts;

namespace {

// Index checked: a caller past the list gets null instead of a stray pointer.
template <std::size_t N>
const char* member(const std::array<const char*, N>& list, std::int32_t index) {
    // The sign is tested before the cast, because -1 as a std::size_t would be a huge number. With
    // the two upload extensions, index 1 gives "hex" and index 2 gives null.
    return index >= 0 && std::size_t(index) < N ? list[std::size_t(index)] : nullptr;
}

// The list has one possible entry, so its length is the availability itself, turned into 0 or 1.
std::int32_t countIfOffered(std::int32_t service) {
    return qel::core::targetServiceAvailable(service) ? 1 : 0;
}

// The index is tested first, so the target is asked for index 0 alone. The availability is asked
// anew here and not remembered from the count, so null remains a possible answer even after a
// count of 1.
const char* onlyIfOffered(std::int32_t service, const char* extension, std::int32_t index) {
    return index == 0 && qel::core::targetServiceAvailable(service) ? extension : nullptr;
}

}  // namespace

extern "C" {

const char* ENV_Get_SAVEDISASM_FILTER() { return texts::kSaveDisasmFilter; }
std::int32_t ENV_Get_SAVEDISASM_ENABLE_EXT_Num() {
    return std::int32_t(texts::kSaveDisasmExtensions.size());
}
const char* ENV_Get_SAVEDISASM_ENABLE_EXT_Member(std::int32_t index) {
    return member(texts::kSaveDisasmExtensions, index);
}

const char* ENV_Get_UPLOAD_FILTER() { return texts::kUploadFilter; }
const char* ENV_Get_LOADMEM_FILTER() { return texts::kUploadFilter; }
std::int32_t ENV_Get_UPLOAD_ENABLE_EXT_Num() { return std::int32_t(texts::kUploadExtensions.size()); }
// LOADMEM accepts the same files as UPLOAD; its count and members must keep coming from the same
// list, or a caller looping up to the count would meet null or miss an entry.
std::int32_t ENV_Get_LOADMEM_ENABLE_EXT_Num() { return ENV_Get_UPLOAD_ENABLE_EXT_Num(); }
const char* ENV_Get_UPLOAD_ENABLE_EXT_Member(std::int32_t index) {
    return member(texts::kUploadExtensions, index);
}
const char* ENV_Get_LOADMEM_ENABLE_EXT_Member(std::int32_t index) {
    return member(texts::kUploadExtensions, index);
}

const char* ENV_Get_LOADMEM_FILTER_DISP() { return texts::kMotFilterDisplay; }
const char* ENV_Get_UPLOADMOT_FILTER_DISP() { return texts::kMotFilterDisplay; }
const char* ENV_Get_LOADMEM_FILTER_EXT() { return texts::kMotFilterExtension; }
const char* ENV_Get_UPLOADMOT_FILTER_EXT() { return texts::kMotFilterExtension; }
const char* ENV_Get_UPLOADMOT_FILTER() { return texts::kUploadMotFilter; }
std::int32_t ENV_Get_UPLOADMOT_ENABLE_EXT_Num() { return countIfOffered(texts::kServiceUploadMot); }
const char* ENV_Get_UPLOADMOT_ENABLE_EXT_Member(std::int32_t index) {
    return onlyIfOffered(texts::kServiceUploadMot, texts::kMotFilterExtension, index);
}

const char* ENV_Get_UPLOADHEX_FILTER_DISP() { return texts::kHexFilterDisplay; }
const char* ENV_Get_UPLOADHEX_FILTER_EXT() { return texts::kHexFilterExtension; }
const char* ENV_Get_UPLOADHEX_FILTER() { return texts::kUploadHexFilter; }
std::int32_t ENV_Get_UPLOADHEX_ENABLE_EXT_Num() { return countIfOffered(texts::kServiceUploadHex); }
const char* ENV_Get_UPLOADHEX_ENABLE_EXT_Member(std::int32_t index) {
    return onlyIfOffered(texts::kServiceUploadHex, texts::kHexFilterExtension, index);
}

const char* ENV_Get_LOAD_FILTER() { return texts::kLoadFilter; }
const char* ENV_Get_LOADSYM_FILTER() { return texts::kLoadFilter; }
const char* ENV_Get_LOAD_FILTER_EXT() { return texts::kLoadFilterExtension; }
const char* ENV_Get_LOADSYM_FILTER_EXT() { return texts::kLoadFilterExtension; }
const char* ENV_Get_LOAD_FILTER_DISP() { return texts::kLoadFilterDisplay; }
const char* ENV_Get_LOADSYM_FILTER_DISP() { return texts::kLoadFilterDisplay; }
std::int32_t ENV_Get_LOAD_ENABLE_EXT_Num() { return std::int32_t(texts::kLoadExtensions.size()); }
std::int32_t ENV_Get_LOADSYM_ENABLE_EXT_Num() { return ENV_Get_LOAD_ENABLE_EXT_Num(); }
const char* ENV_Get_LOAD_ENABLE_EXT_Member(std::int32_t index) {
    return member(texts::kLoadExtensions, index);
}
const char* ENV_Get_LOADSYM_ENABLE_EXT_Member(std::int32_t index) {
    return member(texts::kLoadExtensions, index);
}

const char* ENV_Get_VQB_HELP() { return texts::kHelpFile; }
const char* ENV_Get_VQB_TITLE() { return texts::kTitle; }

// 0 stands for a Japanese system and 1 for every other language.
std::int32_t ENV_Get_LANG() {
    return qel::system::systemLanguage() == qel::system::Language::Japanese ? 0 : 1;
}

}
