// Bit rates through termios2's BOTHER (see wirespeed.h).
#include "platform/wire/wirespeed.h"

#include <asm/ioctls.h>
#include <asm/termbits.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

// Sets any bit rate through the driver's own control calls, and tells pseudo-terminals apart by
// device number.
bool wireSetSpeed(int fd, uint32_t baud) {
    termios2 t{};
    if (::ioctl(fd, TCGETS2, &t) != 0) return false;
    // The input rate has its own bits, IBSHIFT higher; both fields are cleared because BOTHER is
    // ORed in.
    t.c_cflag &= ~tcflag_t(CBAUD | (CBAUD << IBSHIFT));
    t.c_cflag |= BOTHER | (BOTHER << IBSHIFT);
    t.c_ispeed = baud;
    t.c_ospeed = baud;
    return ::ioctl(fd, TCSETS2, &t) == 0;
}

bool wireIsRealPort(int fd) {
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISCHR(st.st_mode)) return false;
    // Unix 98 pseudo-terminal slaves are majors 136-143.
    const unsigned major = ::major(st.st_rdev);
    return major < 136 || major > 143;
}
