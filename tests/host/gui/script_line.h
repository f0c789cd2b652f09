// A line typed into the script window's command line and entered, key by
// key as the person does.
#pragma once

#include "host/srcwin/scr_wnd.h"
#include "host/srcwin/script_console.h"

#include <QString>
#include <QTest>

#include <string>

namespace qel::host::test {

inline void enter(CScrWnd& window, const std::string& line) {
    QTest::keyClicks(window.CommandEdit(), QString::fromStdString(line));
    QTest::keyClick(window.CommandEdit(), Qt::Key_Return);
}

// Everything the script window shows in its output, a line each.
inline std::string scriptOutput(CScrWnd& window) {
    std::string text;
    for (const std::string& line : window.Model().console().lines()) text += line + "\n";
    return text;
}

}  // namespace qel::host::test
