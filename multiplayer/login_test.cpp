// The login check: who may race with whom, and the greeting lines.
#include "multiplayer/login.h"

#include <gtest/gtest.h>

namespace {

// One login as seen by the side that checks it: self is the checker's role, the peer fields are
// what arrived.
struct Case {
    const char* why;
    NetRole self;
    const char* peerRole;
    const char* peerVersion;
    const char* error; // null: accepted
    int32_t versionIndex;
};

TEST(Login, CheckOfThePeersLogin) {
    // Compared character for character, so the run of spaces inside each text counts.
    const char* answered = "Both players answered       Someone needs to dial";
    const char* dialed = "Both players dialed         Someone needs to answer";
    const Case cases[] = {
        {"a joiner calling a host", NetRole::Host, "SLAVE", "KEST    VII.0.1", nullptr, 1},
        {"a host answering a joiner", NetRole::Joiner, "MASTER", "KEST    VII.0.1", nullptr, 1},
        {"both answered", NetRole::Host, "MASTER", "KEST    VII.0.1", answered, 1},
        {"both dialled", NetRole::Joiner, "SLAVE", "KEST    VII.0.1", dialed, 1},
        {"an older peer may dial a host", NetRole::Host, "SLAVE", "KEST    VInvalid", nullptr, 0},
        {"an older peer may not answer", NetRole::Joiner, "MASTER", "KEST    VInvalid",
         "Remote using old version must DIAL!", 0},
        {"an unknown version", NetRole::Host, "SLAVE", "KEST    VIII.0", "Remote version incompatible", 1000},
        {"another program", NetRole::Host, "SLAVE", "KEST   VII.0.1", "Remote not KestCar II!", 0},
        {"no version at all", NetRole::Joiner, "MASTER", "", "Remote not KestCar II!", 0},
    };
    for (const Case& c : cases) {
        // Only role and version are filled in, since checkLogin reads nothing else of the message.
        LoginMessage peer;
        peer.role = c.peerRole;
        peer.version = c.peerVersion;
        const LoginCheck got = checkLogin(c.self, peer);
        // The text after << is built only when the expectation fails. In the branch below that
        // means got.error is not null, so a null pointer is never streamed.
        if (c.error) EXPECT_STREQ(got.error, c.error) << c.why;
        else EXPECT_EQ(got.error, nullptr) << c.why << ": " << got.error;
        // Checked for refused peers too: another program leaves 0, an unknown version gives 1000.
        EXPECT_EQ(got.versionIndex, c.versionIndex) << c.why;
    }
}

TEST(Login, OwnLoginIsAcceptedByTheOtherSideAfterTheWire) {
    for (NetRole self : {NetRole::Host, NetRole::Joiner}) {
        uint8_t wire[kMsgLoginSize];
        // Goes through the wire format and back, so role and version have to survive it exactly
        // for the check to pass.
        msgWriteLogin(loginMessage(self, 2, 3, "Ann Example", "Annie"), wire);
        LoginMessage peer;
        // An assertion rather than an expectation, because the checks below mean nothing on a
        // message that was not read.
        ASSERT_TRUE(msgReadLogin(wire, sizeof wire, peer));
        const NetRole other = self == NetRole::Host ? NetRole::Joiner : NetRole::Host;
        EXPECT_EQ(checkLogin(other, peer).error, nullptr);
        EXPECT_EQ(checkLogin(other, peer).versionIndex, 1);
        EXPECT_NE(checkLogin(self, peer).error, nullptr); // the same role is refused
    }
}

TEST(Login, JoinerSlotLiesInsideTheField) {
    // Both edges of the range: 2 and 19 are the first and last joiner slots of 20 cars, 1 and 20
    // lie just outside. 0x85 is 133, beyond a field of 40, while 39 is that field's last slot.
    const struct {
        uint8_t slot;
        int32_t cars;
        int32_t want;
    } rows[] = {{2, 20, 2}, {19, 20, 19}, {20, 20, 0}, {1, 20, 0}, {0, 20, 0}, {0x85, 40, 0}, {39, 40, 39}};
    for (const auto& r : rows) {
        LoginMessage host;
        host.peerSlot = r.slot;
        EXPECT_EQ(loginJoinerSlot(host, r.cars), r.want) << int(r.slot) << " of " << r.cars;
    }
}

TEST(Login, GreetingLines) {
    // The number is printed as given and is not held to the slot range: 43 would be no slot in a
    // field of 40.
    EXPECT_EQ(loginGreeting("Bob Sample", "Bobby", 43), "Howdy to Bob Sample ('Bobby') in car #43\n");
    EXPECT_EQ(loginSelfLine("Ann Example", "Annie", 7), "You are Ann Example ('Annie') in car #7\n");
}

} // namespace
