// Loads one shared library with every symbol bound, in a process that has loaded nothing else but
// the libraries named before it (untimed), and prints the milliseconds it took: what the host pays
// to load the application library, with or without the libraries the host has loaded already.
//
//   bench_startup_loader [already-loaded library...] library

#include <chrono>
#include <cstdio>
#include <dlfcn.h>

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s [already-loaded library...] library\n", argv[0]);
        return 2;
    }
    for (int i = 1; i < argc - 1; ++i) {
        if (dlopen(argv[i], RTLD_NOW | RTLD_GLOBAL) == nullptr) {
            std::fprintf(stderr, "%s\n", dlerror());
            return 1;
        }
    }
    const auto start = std::chrono::steady_clock::now();
    void* handle = dlopen(argv[argc - 1], RTLD_NOW | RTLD_LOCAL);
    const auto elapsed = std::chrono::steady_clock::now() - start;
    if (handle == nullptr) {
        std::fprintf(stderr, "%s\n", dlerror());
        return 1;
    }
    std::printf("%.1f\n", std::chrono::duration<double, std::milli>(elapsed).count());
    return 0;
}
