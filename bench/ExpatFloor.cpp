// The floor of the benchmark: the least any loader built on expat can cost. It feeds a file to
// expat with namespace processing on, in the pieces the loader reads, and only counts elements.
//
// Usage: ExpatFloor FILE   (prints the number of elements; exit code 1 on any failure)

#include <expat.h>

#include <cstdio>

namespace {

constexpr int kChunk = 1 << 18;

void XMLCALL CountElement(void* data, const XML_Char*, const XML_Char**)
{
    ++*static_cast<unsigned long long*>(data);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "Usage: ExpatFloor FILE\n");
        return 1;
    }
    // Reads of a whole piece go straight into expat's buffer, past stdio's own.
    std::FILE* file = std::fopen(argv[1], "rb");
    if (!file) {
        std::perror(argv[1]);
        return 1;
    }
    unsigned long long elements = 0;
    XML_Parser parser = XML_ParserCreateNS(nullptr, '\x01');
    XML_SetUserData(parser, &elements);
    XML_SetStartElementHandler(parser, CountElement);
    for (;;) {
        void* buffer = XML_GetBuffer(parser, kChunk);
        size_t got = buffer ? std::fread(buffer, 1, kChunk, file) : 0;
        if (!buffer || std::ferror(file) ||
            XML_ParseBuffer(parser, static_cast<int>(got), got == 0) != XML_STATUS_OK) {
            std::fprintf(stderr, "%s: not parsed\n", argv[1]);
            return 1;
        }
        if (got == 0)
            break;
    }
    XML_ParserFree(parser);
    std::fclose(file);
    std::printf("%llu\n", elements);
    return 0;
}
