/*
 * Reads the display's colour depth from the registry and warns when it is not 256 colours. A
 * readable value settles the result in one pass; an unreadable one is asked about again for as
 * long as the user answers Retry.
 */
#include "shell/colordepth.h"

#include "platform/win/msgbox.h"
#include "platform/win/registry.h"

namespace {

constexpr const char* kCaption = "ZOLT Zaruzu : video color depth error";
constexpr const char* kAdvice =
    "For best results set the number of video colors to 256.\r\nThis can be done from the Control Panel.";

int box(const std::string& text, WinButtons buttons) {
    WinMessageBox b;
    b.text = text;
    b.caption = kCaption;
    b.buttons = buttons;
    b.systemModal = true;
    return winMessageBox(b);
}

} // namespace

int CheckColorDepth() {
    for (;;) {
        const auto value = winRegQueryValue("HKEY_CURRENT_CONFIG", "Display\\Settings", "BitsPerPixel", 4);
        if (value) {
            // One digit and its terminator make two bytes, and the low four bits of the character
            // '8' (0x38) are 8. "16" with its terminator has three bytes and fails on size.
            if (value->size() == 2 && ((*value)[0] & 0x0F) == 8) return 1;
            box(kAdvice, WinButtons::ok);
            return 0;
        }
        const std::string text = std::string("The program is unable to determine the video color depth.\r\n\r\n") + kAdvice;
        if (box(text, WinButtons::retryCancel) != winIdRetry) return 1;
    }
}
