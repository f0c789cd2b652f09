// The report a desktop session (desktop_session.h) writes, read back.
#pragma once

#include <QList>
#include <QRect>
#include <QString>
#include <QStringList>

#include <filesystem>
#include <map>

namespace qel::host::test {

struct Report {
    struct Window {
        QRect place;
        QString address;
        QString title;
    };
    std::map<int, Window> windows;  // by window id
    QList<int> stack;               // from the bottom to the top
    int active = 0;
    QStringList grabbed, unopened, disabled, asked, messages;
    // Milliseconds the start-up and the exit took, -1 when not reported.
    qint64 startupTook = -1, exitTook = -1;
};

// An unreadable report reads as an empty one.
Report readReport(const std::filesystem::path& path);

// The windows and the other facts, one a line.
QString described(const Report& report);

}  // namespace qel::host::test
