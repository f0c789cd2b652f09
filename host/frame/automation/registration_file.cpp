/*
 * Keeps the server's registration as a JSON file under the user's data folder: writing, removing
 * and reading it back. Writing and removing both get the path from registrationFilePath, whereas
 * registeredProgram reads whichever file it is given. The progId that registration() stores is
 * what registeredProgram later compares, so the two must change together. Failures are told
 * through the return value, with the reason in why.
 */
#include "host/frame/automation/registration_file.h"

#include "host/frame/automation/automation_identities.h"

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

namespace qel::host::automation {
namespace {

// The length is passed along because a string_view need not end in a null character.
QString text(std::string_view view) { return QString::fromUtf8(view.data(), qsizetype(view.size())); }

QJsonObject registration(const std::filesystem::path& program) {
    using namespace identity;
    return QJsonObject{
        {"class", text(kClassName)},
        {"description", text(kClassDescription)},
        {"classId", text(kClassId)},
        {"progId", text(kProgId)},
        {"versionIndependentProgId", text(kVersionIndependentProgId)},
        {"curVer", text(kProgId)},
        {"appId", text(kApplicationId)},
        {"typeLibrary", QJsonObject{{"id", text(kTypeLibraryId)},
                                    {"version", text(kTypeLibraryVersion)},
                                    {"description", text(kTypeLibraryDescription)}}},
        {"interfaces", QJsonObject{{"Ivqcom", text(kIvqcomId)},
                                   {"Ivqcom6240", text(kIvqcom6240Id)},
                                   {"_IvqcomEvents", text(kEventsId)}}},
        {"program", QString::fromStdString(program.string())},
    };
}

// The error code alone decides: create_directories also returns false when the folder already
// exists, which is fine here.
bool makeFolders(const std::filesystem::path& folder, std::string& why) {
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error) {
        why = "cannot make " + folder.string() + ": " + error.message();
        return false;
    }
    return true;
}

}  // namespace

std::optional<std::filesystem::path> registrationFilePath(std::string& why) {
    std::filesystem::path base;
    // Only an absolute path counts; an empty or relative XDG_DATA_HOME is passed over for HOME,
    // which must be absolute too.
    if (const char* data = std::getenv("XDG_DATA_HOME"); data && data[0] == '/') {
        base = data;
    } else if (const char* home = std::getenv("HOME"); home && home[0] == '/') {
        base = std::filesystem::path(home) / ".local" / "share";
    } else {
        why = "neither XDG_DATA_HOME nor HOME names a folder";
        return std::nullopt;
    }
    return base / "qelvar" / "automation" / std::string(identity::kRegistrationFileName);
}

bool writeRegistration(const std::filesystem::path& program, std::string& why) {
    const auto file = registrationFilePath(why);
    if (!file || !makeFolders(file->parent_path(), why)) return false;
    const QByteArray body = QJsonDocument(registration(program)).toJson(QJsonDocument::Indented);
    // The new text goes to a file in the same folder, so that rename stays within one file system
    // and swaps it in at once: a reader finds the old registration or the new one, not half of
    // one.
    const auto temporary = file->string() + ".new";
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) {
        why = "cannot write " + temporary + ": " + std::strerror(errno);
        return false;
    }
    // The mode given to open applies only to a file it creates, so fchmod also sets it on a ".new"
    // file left from earlier. A write of fewer bytes than the body counts as failed.
    const bool written = ::fchmod(fd, 0600) == 0 && ::write(fd, body.constData(), std::size_t(body.size())) == body.size();
    // Closed whether or not the write succeeded, and checked, since close can report a write error
    // late. Only when both went well does rename touch the registered file.
    const bool closed = ::close(fd) == 0;
    if (!written || !closed || ::rename(temporary.c_str(), file->c_str()) != 0) {
        why = "cannot write " + file->string() + ": " + std::strerror(errno);
        ::unlink(temporary.c_str());
        return false;
    }
    return true;
}

bool removeRegistration(std::string& why) {
    const auto file = registrationFilePath(why);
    if (!file) return false;
    if (::unlink(file->c_str()) != 0 && errno != ENOENT) {
        why = "cannot remove " + file->string() + ": " + std::strerror(errno);
        return false;
    }
    return true;
}

std::optional<std::filesystem::path> registeredProgram(const std::filesystem::path& file, std::string& why) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        why = "the automation server is not registered (" + file.string() + " is missing)";
        return std::nullopt;
    }
    std::stringstream content;
    content << in.rdbuf();
    // Text that is not JSON gives a null document and so an empty object, which the progId check
    // below refuses like a foreign file.
    const auto document = QJsonDocument::fromJson(QByteArray::fromStdString(content.str()));
    const QJsonObject object = document.object();
    if (object.value("progId").toString() != text(identity::kProgId) || !object.value("program").isString()) {
        why = file.string() + " is not a registration of " + std::string(identity::kProgId);
        return std::nullopt;
    }
    return std::filesystem::path(object.value("program").toString().toStdString());
}

// An unreadable link gives an empty path and no message, so the caller has to test for that.
std::filesystem::path ownProgramPath() {
    std::error_code error;
    return std::filesystem::read_symlink("/proc/self/exe", error);
}

}  // namespace qel::host::automation
