// Words from other programs on arbitrary bytes: the command line another
// copy hands over, the Windows-style split and the window records of the
// runtime folder. The words stay within 100 of 259 characters; handed words
// and window records written again read back the same.
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/win/instance.h"
#include "platform/win/topwin.h"
#include "shell/cmdwords.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const std::vector<std::string> words = winParseHandedWords(bytes);
    if (words.size() > kMaxCommandWords) std::abort();
    for (const std::string& w : words)
        if (w.size() > kMaxCommandWordLength) std::abort();
    if (winParseHandedWords(winPackHandedWords(words)) != words) std::abort();

    const std::vector<std::string> split = SplitCommandLine(bytes);
    if (split.size() > kMaxCommandWords) std::abort();
    for (const std::string& w : split) {
        if (w.size() > kMaxCommandWordLength) std::abort();
        ClassifyFile(w);
    }

    unsigned long long start = 0;
    std::string className, title;
    if (winParseTopWindowRecord(std::string(bytes), start, className, title)) {
        unsigned long long again = 0;
        std::string className2, title2;
        if (!winParseTopWindowRecord(winPackTopWindowRecord(start, className, title), again, className2, title2) ||
            again != start || className2 != className || title2 != title)
            std::abort();
    }
    return 0;
}
