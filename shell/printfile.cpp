// Printing a file of the game. The file's kind is its name's (shell/cmdwords);
// a saved game's block is read as the description pane reads it
// (shell/savedesc), so a damaged or foreign file prints nothing.
#include "shell/printfile.h"

#include "platform/ui/filedlg.h"
#include "platform/win/msgbox.h"
#include "shell/cmdwords.h"
#include "shell/fileops.h"
#include "shell/savedesc.h"


// Sorts by the kind the name gives, then builds the printout. Each refusal writes to why without a
// check, so the caller must pass a valid string; on success it is left untouched.
std::optional<APXPrintOut> PrintoutOfFile(const std::string& hostPath, std::string* why) {
    const FileKind kind = ClassifyFile(hostPath);
    if (kind == FileKind::Controls) {
        // Controls are handed on by their game path, and an empty one means the file has none.
        // Saved games below keep the host path.
        const std::string game = GamePathOf(hostPath);
        if (game.empty()) {
            *why = "the file cannot be reached";
            return std::nullopt;
        }
        return APXPrintOut(PrintKind::controls, game, QStringLiteral("Print Control Settings"));
    }
    if (kind != FileKind::SingleRace && kind != FileKind::Season) {
        *why = kind == FileKind::Unknown ? "I don't know how to print this kind of file"
                                         : "garage setup files are not printed";
        return std::nullopt;
    }
    // The block is read before any printout exists, so an unreadable save is refused here and not
    // halfway through printing.
    std::optional<std::vector<uint8_t>> block = SavedGameBlockAt(hostPath);
    if (!block) {
        *why = "not a saved game of this version, or it cannot be read";
        return std::nullopt;
    }
    const bool season = kind == FileKind::Season;
    return APXPrintOut(season ? PrintKind::season : PrintKind::singleRace, hostPath,
                       season ? QStringLiteral("Print Championship Season") : QStringLiteral("Print Single Race"),
                       std::move(block));
}

// Asks again after each refusal, with the same request and so the same starting folder. It ends
// when the file dialog is cancelled or after one printout has gone to the print dialog, whatever
// comes of it there.
void CmFilePrint(QWidget* owner, const QString& folder) {
    FileDialogRequest request;
    request.title = QStringLiteral("Print");
    request.filters = {{QStringLiteral("Single Race (*.rac)"), QStringLiteral("*.rac")},
                       {QStringLiteral("Champ Season (*.cmp)"), QStringLiteral("*.cmp")},
                       {QStringLiteral("Controls (*.cf1,ctrlswin.cfg)"), QStringLiteral("*.cf1;ctrlswin.cfg")}};
    request.directory = folder;
    for (;;) {
        const std::optional<QString> chosen = uiFileDialog(owner, request);
        if (!chosen) return;
        std::string why;
        if (std::optional<APXPrintOut> printout = PrintoutOfFile(chosen->toStdString(), &why)) {
            PrintWithDialog(*printout, owner);
            return;
        }
        const std::string name = chosen->toLocal8Bit().toStdString();
        WinMessageBox box;
        // An unknown kind gets a sentence of its own and why is dropped. Otherwise why is set into
        // the sentence, as in "<name> cannot be printed: garage setup files are not printed.", so
        // the reasons carry no capital or full stop of their own.
        box.text = ClassifyFile(name) == FileKind::Unknown ? "I don't know how to print " + name + "."
                                                           : name + " cannot be printed: " + why + ".";
        box.caption = "Print";
        box.icon = WinIcon::warning;
        winMessageBox(box);
    }
}
