// TICKHOOKS - the per-tick services of higher folders that the tick dispatch
// calls: input polls, the sound service, one window message, the serial link.
//
// The folders that own them (input_sound, platform/ui, multiplayer) fill the
// table once at start-up, before any timer starts; an empty entry is skipped,
// so a program or test fills only what it has. The table is read by every
// thread that dispatches and is not changed while ticks run.
#pragma once

struct TickHooks {
    void (*keyScan)() = nullptr;
    void (*joyRead)() = nullptr;
    void (*joyButtonEdges)() = nullptr;
    // Removes one waiting window message of the calling thread and dispatches it.
    void (*pumpMessage)() = nullptr;
    void (*sndTick)() = nullptr;
    void (*linkReceiveTick)() = nullptr;
    void (*linkSendTick)() = nullptr;
};

void tickSetHooks(const TickHooks& hooks);
const TickHooks& tickHooks();
// Empties the table (tests).
void tickResetHooks();
