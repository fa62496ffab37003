// The race's message service on arbitrary messages from the other side:
// each is carried into the link's channel and served by a host's or a
// joiner's race between races or while driving, as the game serves them
// (the phases, the field's names and car numbers among them). The first
// byte picks the role and the screen, the second the field's car count;
// then messages follow as an id byte (from 1000), a length byte (times 8,
// plus one, at most 2000) and the body. Whatever is received, the end request stays one
// of its values and the field's names stay within their fields.
#include "multiplayer/arq.h"
#include "multiplayer/link.h"
#include "multiplayer/netrace.h"
#include "sim/options.h"
#include "sim/roster.h"

#include <algorithm>
#include <cstdlib>
#include <mutex>

namespace {

class QuietRace : public NetRace {
public:
    using NetRace::NetRace;
    void chatLogLine(const char*) override {}
};

void check(bool holds) {
    if (!holds) std::abort();
}

// The peer's message block by block into the link's channel, its
// acknowledgements carried back.
void deliver(ArqChannel& peer, const uint8_t* body, int32_t id, int32_t length, uint8_t& tick) {
    // The body stays in place until the next message: no copy is needed.
    if (peer.sendMessage(body, id, length, false) == 0) return;
    std::scoped_lock lock(linkMutex());
    uint8_t p[kArqMaxMessage];
    for (int i = 0; i < 200 && peer.inFlight(); ++i) {
        if (peer.sendBlock(tick++, 1, p) != 0) arqChannel().onData(p);
        while (arqChannel().sendAck(p) != 0) peer.onAck(p);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    const NetRole role = data[0] & 1 ? NetRole::Host : NetRole::Joiner;
    const int32_t mode = data[0] & 2 ? kPollInRace : kPollBetweenRaces;
    const int32_t cars = data[1] % (kMsgMaxCars + 2);
    setOption(0, OPT_CAR_COUNT, cars);
    rosterSetCarSetCount(std::min(cars, kRosterSlots));
    static ArqChannel peer;
    {
        std::scoped_lock lock(linkMutex());
        linkState() = LinkState{};
        arqChannel().reset();
        peer.reset();
    }
    static uint8_t body[kArqMaxMessage];
    uint8_t tick = 0;
    {
        QuietRace race(role, 2);
        size_t at = 2;
        while (at + 2 <= size) {
            const int32_t id = 1000 + data[at];
            const size_t length = std::min({size_t(data[at + 1]) * 8 + 1, size - at - 2, size_t(kArqMaxMessage)});
            at += 2;
            if (length == 0) break;
            std::copy_n(data + at, length, body);
            at += length;
            deliver(peer, body, id, int32_t(length), tick);
            race.mpPollMessages(mode);
            race.mpPollMessages(mode); // one deferred while driving is read now
            const int32_t end = race.endRequest();
            check(end >= 0 && end <= kEndDriving);
        }
        for (int slot = 0; slot < kRosterSlots; ++slot)
            check(rosterDriverName(slot).size() <= kRosterNameMax &&
                  rosterNickname(slot).size() <= kRosterNicknameMax);
    }
    std::scoped_lock lock(linkMutex());
    arqChannel().shutdown();
    peer.shutdown();
    return 0;
}
