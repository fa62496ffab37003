// Command lines from outside on arbitrary bytes: the words another copy hands
// over and the Windows-style split. Both stay within 100 words of 259
// characters; handed words written again read back the same.
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/win/instance.h"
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
    return 0;
}
