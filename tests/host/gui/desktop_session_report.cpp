/*
 * Turns a session's tab-separated report into a structure the tests compare, and that structure
 * into text for their messages. The first field of a line picks where its facts go; lines of an
 * unknown kind, or window, active and took lines with too few fields, are skipped.
 */
#include "tests/host/gui/desktop_session_report.h"

#include <fstream>
#include <string>

namespace qel::host::test {

Report readReport(const std::filesystem::path& path) {
    Report report;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) {
        // Splitting keeps empty fields, so even an empty line has an f[0] to compare.
        const QStringList f = QString::fromStdString(line).split(QLatin1Char('\t'));
        if (f[0] == "window" && f.size() >= 8) {
            // A window of 300 by 200 at 10,20 has these as fields 2 to 5. A second line with the
            // same id replaces the first.
            report.windows[f[1].toInt()] = {QRect(f[2].toInt(), f[3].toInt(), f[4].toInt(), f[5].toInt()), f[6], f[7]};
        } else if (f[0] == "stack") {
            // Ids are appended, so several stack lines would add up to one list.
            for (const QString& id : f.mid(1)) report.stack << id.toInt();
        } else if (f[0] == "active" && f.size() >= 2) {
            report.active = f[1].toInt();
        } else if (f[0] == "grabbed") {
            report.grabbed << f.mid(1).join(' ');
        } else if (f[0] == "unopened") {
            // The menu item and the reason become one entry, as in "Dump Window: no window".
            report.unopened << f.mid(1).join(": ");
        } else if (f[0] == "disabled") {
            report.disabled << f.mid(1).join(' ');
        } else if (f[0] == "asked") {
            report.asked << f.mid(1).join(' ');
        } else if (f[0] == "took" && f.size() >= 3) {
            (f[1] == "exit" ? report.exitTook : report.startupTook) = f[2].toLongLong();
        } else if (f[0] == "message") {
            report.messages << f.mid(1).join(' ');
        }
    }
    return report;
}

QString described(const Report& report) {
    QStringList lines;
    // The map is sorted by id, so the windows are listed in that order, not as stacked.
    for (const auto& [id, window] : report.windows)
        lines << QStringLiteral("%1 %2 (%3,%4 %5x%6) %7")
                     .arg(id)
                     .arg(window.title)
                     .arg(window.place.x())
                     .arg(window.place.y())
                     .arg(window.place.width())
                     .arg(window.place.height())
                     .arg(window.address);
    QStringList stack;
    for (const int id : report.stack) stack << QString::number(id);
    lines << "stack (bottom to top): " + stack.join(' ') + ", active: " + QString::number(report.active);
    for (const QString& text : report.unopened) lines << "unopened: " + text;
    for (const QString& text : report.disabled) lines << "disabled: " + text;
    for (const QString& text : report.asked) lines << "asked: " + text;
    for (const QString& text : report.messages) lines << "message: " + text;
    // A time of -1 ms here means the report had no line for it.
    lines << QStringLiteral("start-up took %1 ms, exit %2 ms").arg(report.startupTook).arg(report.exitTook);
    return lines.join('\n');
}

}  // namespace qel::host::test
