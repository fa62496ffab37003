// SHELLSVC - the installed shell services and the scene flag (see shellsvc.h).
#include "support/shellsvc.h"

#include <atomic>

namespace {
ShellServices defaults;
ShellServices* installed = &defaults;
std::atomic<int32_t> scenePlaying{0};
}

ShellServices& shellSvc() { return *installed; }

void shellSetServices(ShellServices* services) { installed = services ? services : &defaults; }

int32_t shellScenePlaying() { return scenePlaying.load(); }

void shellSetScenePlaying(int32_t playing) { scenePlaying.store(playing); }
