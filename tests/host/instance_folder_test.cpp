// Where an instance keeps its lock and sockets: one private folder per user
// and product, shared with the automation server, left empty of its files
// when the instance ends.
#include "host/frame/app/instance_guard.h"
#include "host/frame/automation/socket_path.h"
#include "platform/ipc/ipc_name.h"
#include "tests/host/runtime_folder_variable.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <system_error>
#include <sys/stat.h>

namespace qel::host::test {
namespace {

class IpcScope {
public:
    explicit IpcScope(const char* scope) {
        if (const char* old = std::getenv(ipc::kScopeVariable)) previous_ = old;
        if (scope) ::setenv(ipc::kScopeVariable, scope, 1);
        else ::unsetenv(ipc::kScopeVariable);
    }
    ~IpcScope() {
        if (previous_) ::setenv(ipc::kScopeVariable, previous_->c_str(), 1);
        else ::unsetenv(ipc::kScopeVariable);
    }

private:
    std::optional<std::string> previous_;
};

// The folder is the product's; a run that names a scope meets only the
// instance of its scope there.
TEST(InstanceFolder, IsTheProductsOwnAndARunsScopeNamesItsLock) {
    const struct {
        const char* scope;
        const char* lock;
    } cases[] = {
        {nullptr, "instance.lock"},
        {"", "instance.lock"},
        {"test123", "instance.test123.lock"},
        {"a/b c", "instance.a%2Fb%20c.lock"},
    };
    RuntimeFolder runtime;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.scope ? c.scope : "(unset)");
        const IpcScope scope(c.scope);
        std::string error;
        const auto folder = InstanceGuard::folderFor("qeltest", &error);
        EXPECT_EQ(folder, runtime.root() / "qelvar" / "qeltest") << error;
        const auto guard = InstanceGuard::acquire(folder);
        ASSERT_TRUE(guard);
        EXPECT_TRUE(std::filesystem::exists(folder / c.lock));
    }
}

// The instance and the automation server meet their clients in one folder,
// under a scope too.
TEST(InstanceFolder, IsTheFolderTheAutomationServerListensIn) {
    RuntimeFolder runtime;
    for (const char* scope : {static_cast<const char*>(nullptr), "run 7"}) {
        SCOPED_TRACE(scope ? scope : "(unset)");
        const IpcScope scoped(scope);
        std::string why;
        const auto socket = automation::automationSocketPath("qeltest", why);
        ASSERT_TRUE(socket) << why;
        EXPECT_EQ(socket->parent_path(), InstanceGuard::folderFor("qeltest"));
    }
}

// An instance that ends takes its lock and its socket with it, and the
// folders once they are empty; one that finds another's files there leaves
// them, and the folder.
TEST(InstanceFolder, AnInstanceThatEndsLeavesNothingBehind) {
    RuntimeFolder runtime;
    const IpcScope unscoped(nullptr);
    const auto folder = InstanceGuard::folderFor("qeltest");
    auto first = InstanceGuard::acquire(folder);
    ASSERT_TRUE(first);
    first.reset();
    EXPECT_FALSE(std::filesystem::exists(runtime.root() / "qelvar")) << "left behind: " << [&] {
        std::string listing;
        std::error_code error;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(runtime.root(), error))
            listing += entry.path().string() + " ";
        return listing;
    }();
    auto again = InstanceGuard::acquire(InstanceGuard::folderFor("qeltest"));
    ASSERT_TRUE(again) << "the folder it removed is made again";
    std::ofstream(folder / "automation") << "another's";
    again.reset();
    EXPECT_TRUE(std::filesystem::exists(folder / "automation"));
    EXPECT_FALSE(std::filesystem::exists(folder / instanceFileName("instance", ".lock")));
    EXPECT_FALSE(std::filesystem::exists(folder / handOverSocketName()));
    std::filesystem::remove(folder / "automation");
}

TEST(InstanceFolder, IsMadePrivateAndRefusedWhenOthersCanReachIt) {
    RuntimeFolder runtime;
    const IpcScope unscoped(nullptr);
    std::string error;
    const auto folder = InstanceGuard::folderFor("qeltest", &error);
    ASSERT_EQ(folder, runtime.root() / "qelvar" / "qeltest") << error;
    struct stat info {};
    ASSERT_EQ(::stat(folder.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    ::chmod(folder.c_str(), 0755);
    EXPECT_TRUE(InstanceGuard::folderFor("qeltest", &error).empty());
    EXPECT_NE(error.find("not a private folder"), std::string::npos) << error;
    std::filesystem::create_directory_symlink(runtime.root(), runtime.root() / "qelvar" / "linked");
    EXPECT_TRUE(InstanceGuard::folderFor("linked").empty());
    for (const char* product : {"", "a/b", ".."}) EXPECT_TRUE(InstanceGuard::folderFor(product).empty());
}

}  // namespace
}  // namespace qel::host::test
