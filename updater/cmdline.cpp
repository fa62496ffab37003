/*
 * Splits the updater's command line into a MerkPatCommand. Leading blanks go first; what remains
 * chooses the mode, and a line with nothing left keeps the struct's defaults. The "/i:" branch
 * cuts off the folder and searches the remainder for the quiet switch, while the restart form is
 * read by repeated calls of field, which share one position and so must keep their order.
 */
#include "updater/cmdline.h"

#include <algorithm>

namespace {

std::string withoutTrailingBlanks(std::string text) {
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.pop_back();
    return text;
}

// The next "/"-ended field of text from at; at moves past the slash.
std::string field(const std::string& text, size_t& at) {
    const size_t end = text.find('/', at);
    std::string out = text.substr(at, end == std::string::npos ? std::string::npos : end - at);
    // Without a further slash, at stops at the end of the text, so later fields come out empty
    // rather than out of range.
    at = end == std::string::npos ? text.size() : end + 1;
    return withoutTrailingBlanks(out);
}

} // namespace

MerkPatCommand parseMerkPatCommand(const std::string& commandLine) {
    MerkPatCommand command;
    const std::string line = commandLine.substr(std::min(commandLine.find_first_not_of(" \t"), commandLine.size()));
    if (line.empty()) return command;
    if (line.compare(0, 3, "/i:") == 0) {
        command.mode = MerkPatCommand::singleProduct;
        std::string rest = line.substr(3);
        if (!rest.empty() && rest[0] == '"') {
            // A quoted folder may hold blanks.
            const size_t close = rest.find('"', 1);
            command.installPath = rest.substr(1, close == std::string::npos ? std::string::npos : close - 1);
            rest = close == std::string::npos ? std::string() : rest.substr(close + 1);
        } else {
            const size_t blank = rest.find(' ');
            command.installPath = blank == std::string::npos || blank == 0 ? rest : rest.substr(0, blank);
            rest = blank == std::string::npos || blank == 0 ? std::string() : rest.substr(blank);
        }
        command.installPath = withoutTrailingBlanks(command.installPath);
        // The added blanks make the switch match as a whole word, also at the end of the line:
        // "-quieter" is not taken.
        command.quiet = (" " + rest + " ").find(" -quiet ") != std::string::npos;
        return command;
    }
    command.mode = MerkPatCommand::restart;
    size_t at = 1;
    command.title = field(line, at);
    command.windowClass = field(line, at);
    command.installPath = field(line, at);
    command.restartCommand = withoutTrailingBlanks(line.substr(std::min(at, line.size())));
    return command;
}
