#include <cstdio>

int main(int argc, char** argv) {
    (void)argc;
    (void)argv;
    std::fprintf(stderr, "qelvarsim: no link is served yet\n");
    return 2;
}
