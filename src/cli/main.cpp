#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
    if (argc < 2 || std::strcmp(argv[1], "--help") == 0) {
        std::puts("cellora-cli: the headless Cellora spreadsheet engine\n\nUsage: cellora-cli --help");
        return 0;
    }
    std::fprintf(stderr, "cellora-cli: unknown command '%s' (try --help)\n", argv[1]);
    return 2;
}
