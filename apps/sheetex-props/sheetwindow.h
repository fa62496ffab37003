// The Properties sheet: one tab per page, each page's controls placed from
// its dialog template (in dialog units) and filled by its dialog procedure;
// OK, Cancel and Apply below, as a shell's sheet has them. The program
// sets the style and font before making it.
#pragma once

#include "platform/com/propsheetpage.h"

#include <QDialog>

#include <vector>

class SheetWindow : public QDialog {
    Q_OBJECT
public:
    SheetWindow(const QString& fileName, const std::vector<HPROPSHEETPAGE>& pages);
};
