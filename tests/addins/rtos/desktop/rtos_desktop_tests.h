// The Qt Test classes of rtos_desktop_tests, each run by the one main.
#pragma once

namespace qel::rtos::test {

int runKernelTraceEventsTests(int argc, char** argv);
int runKernelTraceEndToEndTests(int argc, char** argv);
int runTaskTraceDesktopTests(int argc, char** argv);

}  // namespace qel::rtos::test
