// ENTRYLINE - the one-line text entry drawn over the race screen: its own
// cursor, scrolling and keys (Home, End, Del, Backspace, Left, Right, Up and
// Down for the recall text, Enter or a controller button to accept, Esc to
// cancel), typed characters inserted at the cursor (see entryline.cpp).
//
// State: at most one active entry, owned by its user, with the module's
// saved starting text, recall toggle, blink counter, full-box alert, scroll
// start and accept state. Keys are read every tick while an entry is active
// and drawing happens every frame, both on the main thread; the frame draws
// the copy of the text taken at its copy step.
#pragma once

#include <cstdint>

// The text being edited and its box on the race screen. text holds
// capacity characters and the terminator.
struct EntryLine {
    char* text;
    int32_t capacity;
    int32_t x, y, width, height;
    bool keepBackground; // the box is not filled before drawing
    bool edited;         // the user has changed the text since the start
    int32_t cursor;
};

// What the entry line reads of the keyboard and the controller: keys by
// scan code (grey keys count as their keypad twins), pressed meaning
// pressed since the last ask.
class EntryKeys {
  public:
    virtual ~EntryKeys() = default;
    virtual bool keyPressed(int32_t scan) = 0;
    virtual bool keyHeld(int32_t scan) = 0;
    virtual bool anyKeyPressed() = 0;
    // The next typed character, 0 when none is waiting (an extended key
    // reads as 0 followed by its code).
    virtual int32_t nextChar() = 0;
    virtual bool buttonPressed() = 0;
    virtual bool buttonHeld() = 0;
    virtual void flush() = 0;
};

// Results of hudEntryKey.
constexpr int32_t kEntryEditing = 0, kEntryCancelled = 1, kEntryAccepted = 2;
// Characters of the starting text kept for Esc and recall, and of the
// frame's copy.
constexpr int32_t kEntrySaved = 80;

// Starts editing entry (it becomes the active one) with an optional recall
// text that Up and Down swap with the starting text.
void hudEntryStart(EntryLine* entry, const char* recall);
EntryLine* hudEntryActive();
// Every tick while an entry is active: kEntryEditing, or kEntryCancelled /
// kEntryAccepted once the entry has closed.
int32_t hudEntryKey(EntryKeys& keys);
// The frame's copy step: the active text as the next draws show it.
void hudEntrySnapshot();
// Every frame while an entry is active, into the current drawing target.
void hudEntryDraw();
// Replaces the text with one cut to the entry's capacity, the cursor at its
// end, not edited.
void hudEntrySetText(EntryLine* entry, const char* text);
// Frames the box still flashes after a refused character.
int32_t hudEntryAlert();
// The first visible character as the last draw left it.
int32_t hudEntryScrollStart();
// No active entry (tests, session end).
void hudEntryReset();
