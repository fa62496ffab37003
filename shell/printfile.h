// Printing a file of the game: the File menu's Print (the file chosen in
// the "Print" dialog, printed through the print dialog) and the game's
// --print-to (a file's report on a PDF file). A saved single race or
// season prints its session block, a control-settings file its bindings;
// garage setups are not printed yet and are refused with a reason. Main
// thread.
#pragma once

#include "frontend/printout.h"

#include <optional>
#include <string>

class QWidget;

// The printout of a file at a host path; nothing (with the reason in why)
// for a kind not printed, or a saved game that cannot be read.
std::optional<APXPrintOut> PrintoutOfFile(const std::string& hostPath, std::string* why);

// The File menu's Print: asks for the file in the home folder until one of
// a printed kind is chosen or the user cancels, then prints it through the
// print dialog.
void CmFilePrint(QWidget* owner, const QString& folder);
