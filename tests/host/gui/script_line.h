// A line typed into the script window's command line and entered, key by
// key as the person does.
#pragma once

#include "host/srcwin/scr_wnd.h"

#include <QString>
#include <QTest>

#include <string>

namespace qel::host::test {

inline void enter(CScrWnd& window, const std::string& line) {
    QTest::keyClicks(window.CommandEdit(), QString::fromStdString(line));
    QTest::keyClick(window.CommandEdit(), Qt::Key_Return);
}

}  // namespace qel::host::test
