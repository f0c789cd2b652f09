// The test simulator as a program of its own, for the tests that let the link
// start the simulator: it serves as an echo under the name it was started by.
#include "sim_peer.h"

#include <string>

int main(int argc, char** argv) {
    if (argc < 1 || !argv[0]) return 2;
    std::string name = argv[0];
    if (auto slash = name.rfind('/'); slash != std::string::npos) name.erase(0, slash + 1);
    return qel::testing::runSimPeer(name, {});
}
