// datpack - pack files into a DAT archive, list one, or write one member out.
#include "tools/datpack/datpack.h"

#include "support/cmdline.h"

namespace {

void usage(std::FILE* out) {
    std::fputs("usage: datpack -o OUT.DAT FILE...   pack the files into a new archive\n"
               "       datpack -l IN.DAT            list name, size and offset of each member\n"
               "       datpack -x IN.DAT NAME       write the member NAME to standard output\n"
               "       datpack --help               show this text\n"
               "Member names are the files' 8.3 names, upper-cased; NAME ignores case.\n",
               out);
}

} // namespace

int main(int argc, char** argv) {
    std::string pack, list, extract;
    std::vector<std::string> words;
    const CmdOption options[] = {
        cmdText("-o", &pack),
        cmdText("-l", &list),
        cmdText("-x", &extract),
    };
    const CmdResult parsed = cmdParse("datpack", argc, argv, options, &words, stderr);
    if (parsed == CmdResult::Help) {
        usage(stdout);
        return cmdFinish("datpack", 0);
    }
    if (parsed == CmdResult::Bad) return 2;
    // Each option with a non-empty value adds 1, so -o together with -l gives 2 and no option
    // gives 0; both are refused below. An option given an empty value counts as absent.
    const int modes = !pack.empty() + !list.empty() + !extract.empty();
    // Listing takes no words and extracting takes one. Packing takes its own word count as the
    // wanted one, so neither check below can stop it.
    const size_t wanted = !list.empty() ? 0 : !extract.empty() ? 1 : words.size();
    if (modes != 1) {
        std::fprintf(stderr, "datpack: give one of -o, -l and -x\n");
        usage(stderr);
        return 2;
    }
    if (words.size() > wanted) {
        // The word at index wanted is the first surplus one: for -x IN.DAT A B it is B.
        std::fprintf(stderr, "datpack: stray word \"%s\" (see --help)\n",
                     cmdPrintable(words[wanted]).c_str());
        return 2;
    }
    if (words.size() < wanted) {
        std::fprintf(stderr, "datpack: -x needs the member's NAME (see --help)\n");
        return 2;
    }
    int status;
    // Exactly one of the three strings is filled by now, so the last branch can only be an
    // extraction, and the count check has made sure that words[0] exists.
    if (!pack.empty()) status = datpackCreate(pack, words, stderr);
    else if (!list.empty()) status = datpackList(list, stdout, stderr);
    else status = datpackExtract(extract, words[0], stdout, stderr);
    return cmdFinish("datpack", status);
}
