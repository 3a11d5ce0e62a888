// Test tool: compiles a source module in a fresh engine and writes it as a compiled module
// image (module_image_writer.cpp), optionally compressed.
//
// usage: write_module_image [--compress] source.js image.jo
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "tests/image_writer/module_image_writer.h"

int main(int argc, char** argv)
{
    bool compressed = argc == 4 && std::strcmp(argv[1], "--compress") == 0;
    if (argc != (compressed ? 4 : 3)) {
        std::fprintf(stderr, "usage: %s [--compress] source.js image.jo\n", argv[0]);
        return 2;
    }
    std::FILE* in = std::fopen(argv[compressed ? 2 : 1], "rb");
    if (!in)
        return 2;
    std::string text;
    char chunk[65536];
    for (size_t n; (n = std::fread(chunk, 1, sizeof chunk, in)) > 0;)
        text.append(chunk, n);
    std::fclose(in);
    std::vector<uint8_t> image = write_module_image(text, compressed);
    if (image.empty())
        return 1;
    std::FILE* out = std::fopen(argv[compressed ? 3 : 2], "wb");
    if (!out)
        return 2;
    std::fwrite(image.data(), 1, image.size(), out);
    std::fclose(out);
    return 0;
}
