// The one folder where a product's running desktop meets the programs that
// look for it: its instance lock and the socket a second start hands its
// request over, and the automation server's socket.
//
//   $XDG_RUNTIME_DIR/qelvar/<product>      (else /tmp/qelvar-<uid>/<product>)
//
// Both folders are the user's own, mode 0700 and no link, or nothing is
// trusted from them; a desktop that ends removes what it put there, and the
// folders once they are empty.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace qel::host {

// The product's folder, without touching the disk; nothing, with `why`,
// when the product name could leave the folder.
std::optional<std::filesystem::path> productRuntimeFolder(std::string_view product, std::string& why);

// The name of a file of the single instance in that folder ("instance" and
// ".lock" give "instance.lock"), with ".<scope>" before its ending under an
// IPC scope, so that separate runs (the tests') each meet only their own
// desktop, as they meet only their own links.
std::string instanceFileName(std::string_view stem, std::string_view ending);

// Makes the product's folder and the one above it (mode 0700) where they
// are missing; false, with `why`, when either is not a private folder of
// this user.
bool makeProductRuntimeFolder(const std::filesystem::path& folder, std::string& why);

// Removes the product's folder and then the one above it, each only when
// nothing is left in it.
void removeEmptyProductRuntimeFolder(const std::filesystem::path& folder);

}  // namespace qel::host
