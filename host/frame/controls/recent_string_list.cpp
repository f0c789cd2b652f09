/*
 * Keeps strings most recent first and stores them in one section of a profile file under numbered
 * keys. Init comes first, since it sets the file, section, key format and maximum the other
 * methods work with, and it empties the list. Changes stay in memory until WriteList is called.
 */
#include "host/frame/controls/recent_string_list.h"

#include "host/frame/profile/profile_functions.h"

namespace {
// A history value is read with at most 1023 characters.
constexpr std::uint32_t kValueChars = 1024;
}  // namespace

CRecentStringList::~CRecentStringList() { list_.clear(); }

void CRecentStringList::Init(const QString& profileFile, const QString& section,
                             const QString& keyFormat, int maximum) {
    file_ = profileFile;
    section_ = section;
    keyFormat_ = keyFormat;
    maximum_ = maximum;
    list_.clear();
}

QString CRecentStringList::KeyName(int n) const {
    // Only the one integer conversion is replaced; the format is never
    // handed to a printf-style formatter.
    QString key = keyFormat_;
    const qsizetype at = key.indexOf(QLatin1String("%d"));
    // The format "File%d" with 3 gives "File3". Without a "%d" every number would give the same
    // key, so the format needs one.
    if (at >= 0) key.replace(at, 2, QString::number(n));
    return key;
}

void CRecentStringList::Remove(int index) {
    if (index >= 0 && index < list_.size()) list_.removeAt(index);
}

void CRecentStringList::Add(const QString& text) {
    if (text.isEmpty()) return;
    // The comparison minds case, so "Main" and "main" are separate entries. Removing the old copy
    // first makes a repeated text move to the front.
    const qsizetype existing = list_.indexOf(text);
    if (existing >= 0) list_.removeAt(existing);
    list_.prepend(text);
    if (list_.size() > maximum_) {
        list_.removeLast();
        list_.squeeze();
    }
}

int CRecentStringList::GetSize() const { return int(list_.size()); }

int CRecentStringList::GetString(QString& text, int index) const {
    // On a bad index the caller's text is left unchanged.
    if (index < 0 || index >= list_.size()) return 0;
    text = list_[index];
    return 1;
}

void CRecentStringList::ReadList() {
    list_.clear();
    // Held in a local because the pointers from constData are used through the whole loop.
    const QByteArray file = file_.toLocal8Bit();
    const QByteArray section = section_.toLocal8Bit();
    for (int n = 0;; ++n) {
        char value[kValueChars] = {};
        AfxGetProfileString(section.constData(), KeyName(n).toLocal8Bit().constData(), "", value,
                            kValueChars, file.constData());
        // The first missing or empty value ends the list, so keys after a gap are not read.
        if (value[0] == '\0') break;
        // Appended, not passed to Add, so key 0 stays in front.
        list_.append(QString::fromLocal8Bit(value));
    }
}

void CRecentStringList::WriteList() const {
    const QByteArray file = file_.toLocal8Bit();
    const QByteArray section = section_.toLocal8Bit();
    for (int i = 0; i < list_.size(); ++i) {
        AfxWriteProfileString(section.constData(), KeyName(i).toLocal8Bit().constData(),
                              list_[i].toLocal8Bit().constData(), file.constData());
    }
}
