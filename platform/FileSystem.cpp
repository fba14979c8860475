#include "platform/FileSystem.h"

#include <cstdio>
#include <memory>

namespace QorZel {

// Through stdio rather than a file stream, whose locale start-up costs every run memory.
std::optional<std::string> ReadWholeFile(const std::string& path)
{
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"),
                                                         std::fclose);
    if (!file)
        return std::nullopt;
    return ReadToEnd(file.get());
}

std::optional<std::string> ReadToEnd(std::FILE* file)
{
    std::string bytes;
    char buffer[4096];
    while (size_t got = std::fread(buffer, 1, sizeof buffer, file))
        bytes.append(buffer, got);
    if (std::ferror(file))
        return std::nullopt;
    return bytes;
}

} // namespace QorZel
