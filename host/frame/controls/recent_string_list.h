// A bounded list of recently used strings, most recent first, kept in a
// profile section under numbered keys (the find history: section "History",
// keys "Find0", "Find1", ..., at most 16 entries).
#pragma once

#include "platform/portable_types.h"

#include <QString>
#include <QStringList>

class QEL_EXPORT CRecentStringList {
public:
    CRecentStringList() = default;
    virtual ~CRecentStringList();

    // keyFormat holds one "%d", replaced by the entry's number.
    void Init(const QString& profileFile, const QString& section, const QString& keyFormat,
              int maximum);

    virtual void Remove(int index);
    // Moves an equal entry (case counts) to the front or inserts the text
    // there, dropping the oldest beyond the maximum; an empty text is ignored.
    virtual void Add(const QString& text);
    virtual int GetSize() const;
    // 1 and the entry for a valid index, else 0 with the text untouched.
    virtual int GetString(QString& text, int index) const;
    // Reads the keys from number 0 on, up to the first missing or empty one.
    virtual void ReadList();
    // Writes every entry; keys beyond the last entry are left as they are.
    virtual void WriteList() const;

    const QString& operator[](int index) const { return list_[index]; }
    const QStringList& Strings() const { return list_; }
    // The key of entry n.
    QString KeyName(int n) const;

private:
    QStringList list_;
    QString file_;
    QString section_;
    QString keyFormat_;
    int maximum_ = 0;
};
