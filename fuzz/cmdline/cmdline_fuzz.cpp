// Command lines from users: the bytes split at NULs into words. Whatever the
// words, the parse ends, a number it takes is in its range, and a refusal
// says why; printable text holds no control byte.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "support/cmdline.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<std::string> words{"prog"};
    std::string word;
    for (size_t i = 0; i < size; ++i) {
        if (data[i] == 0) {
            words.push_back(word);
            word.clear();
        } else {
            word += char(data[i]);
        }
    }
    words.push_back(word);
    std::vector<const char*> argv;
    for (const std::string& w : words) argv.push_back(w.c_str());

    bool flag = false;
    std::string text;
    std::vector<std::string> list, stray;
    int32_t whole = 5;
    double real = 0;
    const CmdOption options[] = {
        cmdFlag("--flag", &flag),          cmdText("--text", &text),
        cmdList("--list", &list),          cmdWhole("--whole", &whole, -3, 39),
        cmdReal("--real", &real, -360, 360),
    };
    std::FILE* err = std::tmpfile();
    const CmdResult result =
        cmdParse("prog", int(argv.size()), argv.data(), options, size % 2 ? &stray : nullptr, err);
    const long written = std::ftell(err);
    std::fclose(err);
    if (result == CmdResult::Bad && written <= 0) std::abort();
    if (result == CmdResult::Go && written != 0) std::abort();
    if (whole < -3 || whole > 39 || !(real >= -360 && real <= 360)) std::abort();
    for (const char c : cmdPrintable(word)) {
        if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) >= 0x7F) std::abort();
    }
    return 0;
}
