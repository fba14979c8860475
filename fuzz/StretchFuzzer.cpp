// Stretches one value of a document until it ends near the end of a block the writer may hold,
// then loads, saves and reloads the document: what follows a long value must land in the output,
// never past its block. The last three bytes of the input choose the value, the block size and
// how far before its end the value ends; the rest is the document.
#include "fuzz/FuzzSupport.h"

#include <cctype>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace {

// The block sizes the writer may hold: any kept block from its smallest up, and its fresh one.
const size_t kBlockSizes[] = {256 << 10, 512 << 10, 1 << 20, 2 << 20};

// Where values start: after `="` in a start tag, and after `>` where text follows.
std::vector<size_t> ValueStarts(std::string_view document)
{
    std::vector<size_t> starts;
    for (size_t i = 1; i < document.size(); ++i) {
        bool attribute = document[i - 1] == '"' && i >= 2 && document[i - 2] == '=';
        bool text = document[i - 1] == '>' && document[i] != '<';
        if (attribute || text)
            starts.push_back(i);
    }
    return starts;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 4)
        return 0;
    std::string_view document(reinterpret_cast<const char*>(data), size - 3);
    const uint8_t* choice = data + size - 3;
    std::vector<size_t> starts = ValueStarts(document);
    if (starts.empty())
        return 0;
    size_t at = starts[choice[0] % starts.size()];
    size_t blockSize = kBlockSizes[choice[1] % std::size(kBlockSizes)];
    // The value ends within a few hundred bytes before the block's end, where what was written
    // before it in a small document puts its end.
    size_t length = blockSize - (choice[1] / 4) * 8 - choice[2] % 8;
    char filler = std::isalnum(static_cast<unsigned char>(document[at])) ? document[at] : 'x';
    std::string stretched(document.substr(0, at));
    stretched.append(length, filler);
    stretched.append(document.substr(at));
    QorZel::CheckLoadAndRoundTrip(stretched);
    return 0;
}
