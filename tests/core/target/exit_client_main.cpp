// A program that binds the libraries as the host does, connects to the
// simulated target on the TCP port given, and returns from main without
// disconnecting. Its settings file is the second argument. Exit code 0 once
// connected; 2 and up for what failed first.
#include <dlfcn.h>

#include <cstdint>
#include <cstdio>
#include <string>

int main(int argc, char** argv) {
    if (argc != 3) return 2;
    const std::string libs = QELVAR_LIB_DIR;
    void* transport = ::dlopen((libs + "/libparlex.so").c_str(), RTLD_NOW);
    void* core = ::dlopen((libs + "/libqelvardll.so").c_str(), RTLD_NOW);
    if (!transport || !core) {
        std::fprintf(stderr, "%s\n", ::dlerror());
        return 3;
    }
    auto setInitFile = reinterpret_cast<const char* (*)(const char*)>(::dlsym(core, "ENV_SetInitFile"));
    auto bind = reinterpret_cast<std::int32_t (*)(void*)>(::dlsym(core, "ENV_SetParlexInstance"));
    auto setEnv = reinterpret_cast<int (*)(const char*, std::int32_t, std::int32_t)>(::dlsym(core, "IN1_SetEnv"));
    auto init = reinterpret_cast<int (*)(std::int32_t, char*, char*)>(::dlsym(core, "IN1_Init"));
    if (!setInitFile || !bind || !setEnv || !init || bind(transport) != 1) return 4;
    setInitFile(argv[2]);
    setEnv("MONTIVO", 5, 0);
    char host[] = "127.0.0.1";
    return init(282, host, argv[1]) == 1 ? 0 : 5;
}
