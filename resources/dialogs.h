// Dialog templates of the game by resource id. Dialogs that exist in two
// layouts have one template for each (the 999 layout for dialog base units
// of 8 x 16, the 666 layout for any other).
#pragma once

#include "platform/win/restypes.h"

#include <span>

// The template with that id, or null.
const ui::DialogTemplate* resDialog(int id);
// Every template, in id order.
std::span<const ui::DialogTemplate> resDialogs();

// Ids of dialogs in two layouts: {999 layout, 666 layout}.
struct DialogPair {
    int layout999, layout666;
};
std::span<const DialogPair> resDialogPairs();
// The id of a paired dialog for the layout value (999 or 666).
int resDialogForLayout(const DialogPair& pair, int layout);
