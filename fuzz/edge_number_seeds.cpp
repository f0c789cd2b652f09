// Writes the edge-number seeds of the fuzz targets of binary input into each
// folder named on its command line (fuzz/edge_numbers.h).
#include <cstdio>

#include "fuzz/edge_numbers.h"
#include "fuzz/seed_folder.h"

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: edge_number_seeds FOLDER...\n");
        return 2;
    }
    for (int i = 1; i < argc; ++i) {
        qel::fuzz::SeedFolder seeds(argv[i]);
        qel::fuzz::writeEdgeNumbers(seeds);
    }
    return 0;
}
