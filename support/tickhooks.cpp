// TICKHOOKS - the table of per-tick services (see tickhooks.h).
#include "support/tickhooks.h"

namespace {
TickHooks table;
}

void tickSetHooks(const TickHooks& hooks) { table = hooks; }

const TickHooks& tickHooks() { return table; }

void tickResetHooks() { table = TickHooks{}; }
