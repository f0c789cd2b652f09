/*
 * Sums the results of two test runs under one shared application into the exit status.
 */
#include "tests/host/gui/gui_test_runner.h"

#include "host/frame/app/counting_application.h"

#include <QApplication>

// The second run happens even when the first reports failures.
int main(int argc, char** argv) {
    qel::host::CountingApplication application(argc, argv);
    int failed = qel::host::test::runStartupWindowTests(argc, argv);
    failed += qel::host::test::runRealStartupTests(argc, argv);
    return failed;
}
