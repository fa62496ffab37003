// NETSVC - the installed multiplayer services (see netsvc.h).
#include "support/netsvc.h"

namespace {
NetServices singlePlay;
NetServices* installed = &singlePlay;
}

NetServices& netSvc() { return *installed; }

void netSetServices(NetServices* services) { installed = services ? services : &singlePlay; }
