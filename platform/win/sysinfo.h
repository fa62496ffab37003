// Facts about the system the game runs on, as the original asked Windows.
#pragma once

// 1 when the platform reports Win32s. Linux never is; tests turn the switch on
// to reach the background-task paths that exist only there.
int winIsWin32s();
void winSetWin32s(int on);
