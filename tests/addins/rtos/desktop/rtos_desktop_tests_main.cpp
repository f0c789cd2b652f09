#include "rtos_desktop_tests.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    int failed = qel::rtos::test::runKernelTraceEventsTests(argc, argv);
    failed += qel::rtos::test::runKernelTraceEndToEndTests(argc, argv);
    failed += qel::rtos::test::runTaskTraceDesktopTests(argc, argv);
    return failed;
}
