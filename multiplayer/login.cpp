// LOGIN - the login messages and their check (see login.h).
#include "multiplayer/login.h"

#include <array>
#include <cstdio>
#include <string_view>

namespace {

// The four spaces are part of the match. kLoginVersion is this prefix followed by "II.0.1", which
// gives index 1.
constexpr std::string_view kVersionPrefix = "KEST    V";
// The version suffixes this game can race with, by version index.
constexpr std::array<std::string_view, 2> kVersions = {"Invalid", "II.0.1"};
// Lies outside the indexes of kVersions, so it cannot be mistaken for a known version.
constexpr int32_t kVersionUnknown = 1000;


} // namespace

LoginMessage loginMessage(NetRole self, int16_t raceLength, uint8_t peerSlot,
                          const std::string& driverName, const std::string& shortName) {
    LoginMessage m;
    // The peer's checkLogin compares this text exactly, and accepts only the role opposite to its
    // own.
    m.role = self == NetRole::Host ? "MASTER" : "SLAVE";
    m.version = kLoginVersion;
    m.raceLength = raceLength;
    m.peerSlot = peerSlot;
    m.driverName = driverName;
    m.shortName = shortName;
    return m;
}

LoginCheck checkLogin(NetRole self, const LoginMessage& peer) {
    LoginCheck c;
    const std::string_view version = peer.version;
    if (!version.starts_with(kVersionPrefix)) {
        // Returns with versionIndex still 0, the same value an older peer has, so callers must
        // look at error first.
        c.error = "Remote not KestCar II!";
        return c;
    }
    const std::string_view suffix = version.substr(kVersionPrefix.size());
    c.versionIndex = kVersionUnknown;
    for (size_t i = 0; i < kVersions.size(); ++i)
        if (suffix == kVersions[i]) c.versionIndex = int32_t(i);
    // Version is judged before role. An older peer passes this test when this side is the host,
    // and then still has to be "SLAVE".
    if (c.versionIndex == 0 && self == NetRole::Joiner) {
        c.error = "Remote using old version must DIAL!";
    } else if (c.versionIndex != 0 && c.versionIndex != 1) {
        c.error = "Remote version incompatible";
    } else if (self == NetRole::Host && peer.role != "SLAVE") {
        c.error = "Both players answered       Someone needs to dial";
    } else if (self == NetRole::Joiner && peer.role != "MASTER") {
        c.error = "Both players dialed         Someone needs to answer";
    }
    return c;
}

int32_t loginJoinerSlot(const LoginMessage& host, int32_t carCount) {
    const int32_t slot = host.peerSlot;
    // Slots 0 and 1 are never a joiner's. In a field of 20, slot 19 is kept and 20 gives 0; the
    // kMsgMaxCars bound holds even if carCount is larger.
    return slot >= 2 && slot < carCount && slot < kMsgMaxCars ? slot : 0;
}

std::string loginGreeting(const std::string& name, const std::string& shortName, int32_t car) {
    char line[96];
    // Text beyond 95 characters is cut, and the newline goes with it.
    std::snprintf(line, sizeof line, "Howdy to %s ('%s') in car #%d\n", name.c_str(), shortName.c_str(), car);
    return line;
}

std::string loginSelfLine(const std::string& name, const std::string& shortName, int32_t car) {
    char line[96];
    std::snprintf(line, sizeof line, "You are %s ('%s') in car #%d\n", name.c_str(), shortName.c_str(), car);
    return line;
}
