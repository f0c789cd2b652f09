#include "rtos_desktop_tests.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    return qel::rtos::test::runKernelTraceEventsTests(argc, argv);
}
