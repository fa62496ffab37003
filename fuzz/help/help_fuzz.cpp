// Help files: whatever the bytes, the reader stops within its bounds and
// either refuses them with a reason or gives a help file whose written text
// reads back equal and writes again the same.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/help/helpfile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::string why;
    const auto file = helpParse(text, &why);
    if (!file) {
        if (why.empty()) std::abort();
        return 0;
    }
    if (file->topics.empty() || file->topics.size() > kHelpMaxTopics || file->index.size() > kHelpMaxKeywords)
        std::abort();
    const std::string written = helpFormat(*file);
    const auto again = helpParse(written, &why);
    if (!again || !(*again == *file) || helpFormat(*again) != written) std::abort();
    return 0;
}
