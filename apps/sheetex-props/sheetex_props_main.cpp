// sheetex-props - shows the property pages the sheetex library gives for
// one of the game's saved files, as a desktop shell's Properties sheet
// would: the library is loaded with dlopen and asked through its COM entry
// points. --text prints each page's fields instead; --screenshot writes the
// sheet's picture and exits.
#include "apps/sheetex-props/host.h"
#include "apps/sheetex-props/sheetwindow.h"

#include <QApplication>
#include <QFont>
#include <QTimer>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

namespace {

constexpr const char* kUsage =
    "usage: sheetex-props [--text] [--screenshot FILE.png] [--library PATH] FILE\n"
    "Shows the property pages of one of the game's saved files (.rac, .cmp, .stg, .st1, .cf1).\n"
    "  --text              print each page's caption and fields, one per line, and exit\n"
    "  --screenshot FILE   write the sheet's picture to FILE (PNG) once shown, and exit\n"
    "  --library PATH      the extension library (default: sheetex.so in ../lib beside this program)\n"
    "  --help              this text\n";

// An empty string means the option was not given: no screenshot, or the default library.
struct Options {
    bool text = false;
    std::string screenshot;
    std::string library;
    std::string file;
};

// 0 to go on, else the exit status.
int parse(int argc, char** argv, Options& o) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Captures i by reference, so taking the value also moves the loop past it. The value is
        // taken as it stands, even when it begins with a dash.
        auto needValue = [&](std::string& into) {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "sheetex-props: %s needs a value\n%s", arg.c_str(), kUsage);
                return false;
            }
            into = argv[++i];
            return true;
        };
        if (arg == "--help") {
            std::fputs(kUsage, stdout);
            // Help is a success, but 0 already means "go on", so -1 marks it and main turns it
            // into exit status 0.
            return -1;
        } else if (arg == "--text") {
            o.text = true;
        } else if (arg == "--screenshot" || arg == "--library") {
            if (!needValue(arg == "--screenshot" ? o.screenshot : o.library)) return 2;
        } else if (arg.size() > 1 && arg[0] == '-') {
            // Only words of two or more characters that begin with a dash come here; a lone "-" is
            // taken as the file name.
            std::fprintf(stderr, "sheetex-props: unknown option %s\n%s", arg.c_str(), kUsage);
            return 2;
        } else if (!o.file.empty()) {
            std::fprintf(stderr, "sheetex-props: one file only (%s)\n%s", arg.c_str(), kUsage);
            return 2;
        } else {
            o.file = arg;
        }
    }
    if (o.file.empty()) {
        std::fprintf(stderr, "sheetex-props: no file named\n%s", kUsage);
        return 2;
    }
    return 0;
}

// Follows the link to the running program: /opt/x/bin/sheetex-props gives
// /opt/x/bin/../lib/sheetex.so. If the link cannot be read, the bare name is left, which dlopen
// looks up in the loader's search path because it holds no slash.
std::string defaultLibrary() {
    std::error_code ec;
    const auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
    return (ec ? std::filesystem::path("sheetex.so") : self.parent_path() / ".." / "lib" / "sheetex.so").string();
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    if (const int status = parse(argc, argv, options)) return status < 0 ? 0 : status;
    // Declared before the application and the window, so it is destroyed after them: the window
    // shows pages that the host owns.
    SheetHost host;
    // Pages are asked for only once the library is loaded. Either failure leaves its reason in
    // error() and ends with status 1, while a bad command line ends with 2.
    if (!host.load(options.library.empty() ? defaultLibrary() : options.library) ||
        !host.addPagesFor(options.file)) {
        std::fprintf(stderr, "sheetex-props: %s\n", host.error().c_str());
        return 1;
    }
    // Text output comes before QApplication is made, so it works without a display.
    if (options.text) {
        for (HPROPSHEETPAGE page : host.pages()) {
            TextDialog dialog(comPageTemplate(page));
            // Runs the page's own procedure, which fills the record through setItemText and
            // showItem; text() has to be read after it.
            comPageInitDialog(page, &dialog);
            std::fputs(dialog.text().c_str(), stdout);
        }
        return 0;
    }
    QApplication app(argc, argv);
    // A fixed style and a font size in pixels, not points, keep the sheet's look independent of
    // the desktop's theme and of the screen's resolution setting.
    QApplication::setStyle("Windows");
    QFont font("DejaVu Sans");
    font.setPixelSize(11);
    QApplication::setFont(font);
    // Only the last part of the path becomes the title: saves/a.rac shows as a.rac.
    SheetWindow window(QString::fromStdString(std::filesystem::path(options.file).filename().string()),
                       host.pages());
    window.show();
    if (!options.screenshot.empty()) {
        // The zero timer fires once exec() below is handling events, after the window was shown.
        // The exit has to come from inside that loop, as app.exit has no effect before it runs.
        QTimer::singleShot(0, &window, [&] {
            if (!window.grab().save(QString::fromStdString(options.screenshot), "PNG")) {
                std::fprintf(stderr, "sheetex-props: %s: cannot be written\n", options.screenshot.c_str());
                app.exit(1);
                return;
            }
            app.exit(0);
        });
    }
    // The status is the one given to app.exit, so a screenshot that could not be written ends the
    // program with 1.
    return app.exec();
}
