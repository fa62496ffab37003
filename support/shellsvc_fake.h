// A recording stand-in for the shell services, for tests of the layers that
// call them: the racing flag is settable (from any thread), commands are
// appended to calls() as short texts such as "setPhase 4".
#pragma once

#include <atomic>
#include <string>
#include <vector>

#include "support/calllog_testing.h"
#include "support/shellsvc.h"

class RecordingShell : public ShellServices, public CallLog {
public:
    std::atomic<int> racing{0};
    int32_t allocReplayResult = 0;


    int isRacing() override { return racing.load(); }
    void showHelp(int32_t topic) override { note("showHelp", topic); }
    void setPhase(int32_t phase) override { note("setPhase", phase); }
    void refreshTrackInfo(int flag) override { note("refreshTrackInfo", flag); }
    void discardReplay() override { note("discardReplay"); }
    int32_t allocReplay() override { note("allocReplay"); return allocReplayResult; }
    void replayWindowClosed() override { note("replayWindowClosed"); }
    void setRaceScreenMode(int32_t mode) override { note("setRaceScreenMode", mode); }

};
