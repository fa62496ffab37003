// String tables looked up by id (see strings.cpp).
#pragma once

// The program registers its table as a lookup: the text of an id, or null.
using WinStringLookup = const char* (*)(int id);
void winRegisterStringTable(WinStringLookup lookup);

// Copies the text of `id` into buffer (at most size - 1 characters and a
// NUL) and returns the number of characters copied; 0 and an empty buffer
// when the id is not in the table.
int winLoadString(int id, char* buffer, int size);
