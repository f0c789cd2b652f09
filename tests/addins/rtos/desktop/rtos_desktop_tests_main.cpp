/*
 * Runs the Qt Test classes in turn under one application object. A failing class does not stop the
 * later ones, and the exit code sums their results, so zero means all passed.
 */
#include "rtos_desktop_tests.h"

#include "host/frame/app/counting_application.h"

#include <QApplication>

int main(int argc, char** argv) {
    qel::host::CountingApplication application(argc, argv);
    int failed = qel::rtos::test::runKernelTraceEventsTests(argc, argv);
    failed += qel::rtos::test::runKernelTraceEndToEndTests(argc, argv);
    failed += qel::rtos::test::runTaskTraceDesktopTests(argc, argv);
    return failed;
}
