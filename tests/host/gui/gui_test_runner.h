// The Qt Test classes of host_gui_tests, each run by the one main.
#pragma once

namespace qel::host::test {

int runStartupWindowTests(int argc, char** argv);
int runRealStartupTests(int argc, char** argv);

}  // namespace qel::host::test
