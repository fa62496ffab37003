#include "frontend/gamehelp.h"

#include "platform/fs/dosfs.h"
#include "support/lib.h"

std::string gameHelpFile() {
    std::string file = libHomeDir();
    if (file.empty() || file.back() != '\\') file += '\\';
    return file + kGameHelpFileName;
}

bool gameHelp(HelpCommand command, int32_t context) {
    // A file that does not resolve is looked for under its own name, which
    // the engine's box then shows.
    const std::string file = gameHelpFile();
    std::string host;
    if (!fsResolve(file, false, host)) host = file;
    return helpOpen(host, command, context);
}
