// Writes the kernel-state fuzz target's seeds into the folder named on its
// command line: the whole input of fuzz/kernel_image_fields.h, with each
// field of its table in turn at 0, at its bound, one past it and at its
// type's edges, and the edge numbers of the other targets of binary input
// (fuzz/edge_numbers.h).
#include <cstdio>

#include "fuzz/edge_numbers.h"
#include "fuzz/field_edges.h"
#include "fuzz/kernel_image_fields.h"
#include "fuzz/seed_folder.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: kernel_image_edge_seeds FOLDER\n");
        return 2;
    }
    qel::fuzz::SeedFolder seeds(argv[1]);
    qel::fuzz::writeEdgeNumbers(seeds);
    const qel::fuzz::kernel_image::Image image = qel::fuzz::kernel_image::image();
    seeds.write("kernel", image.bytes);
    qel::fuzz::writeFieldEdges(seeds, "kernel", image.bytes, qel::fuzz::kernelImageFields(image));
    std::printf("kernel_image_edge_seeds: %zu seeds\n", seeds.count());
    return 0;
}
