// The race over the link on arbitrary traffic from the other side: a field
// of 2 to 40 cars on a small oval, this side host or joiner (the first byte)
// with a peer slot (the second, any value), then records, each a type byte
// and its bytes: a race message (any id, any body) carried in by the peer's
// channel and taken by the message service, or a position packet of either
// kind handed to its handler, the messages served between races or while
// driving as the type's bit 6 says (the phases, the field's names and car
// numbers among them; a change of the bit starts or ends a driving
// session), bit 5 giving a body the one length its id may have (cut or
// filled with zeros), so that the weather, the circuit check, the setup and
// the car entries are taken whole too. Whatever arrives, the field stays
// whole: every penalty word holds penalty bits alone, the pit requests taken
// are 0 or 1, no car slot outside the field is touched, the end request
// stays one of its values, the field's names stay within their fields, the
// flag and the race-end stage stay ones the race knows, no car but the
// joiner's own is marked finished or has the pit lane open, every message
// posted for the player is one of the message line's, every car to stay
// behind one of the field, the setup's texts end inside their fields, a host
// takes neither weather nor a setup from its peer, and no car's car object
// changes while driving.
#include "multiplayer/arq.h"
#include "multiplayer/link.h"
#include "multiplayer/netrace.h"
#include "multiplayer/packets.h"
#include "multiplayer/racemsg.h"
#include "sim/car.h"
#include "sim/flags.h"
#include "sim/options.h"
#include "sim/pits.h"
#include "sim/raceservices.h"
#include "sim/roster.h"
#include "sim/session.h"
#include "sim/setupfile.h"
#include "sim/trackfixture_testing.h"
#include "sim/weather.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

namespace {

class QuietRace : public NetRace {
public:
    using NetRace::NetRace;
    void chatLogLine(const char*) override {}
    void chatReceived(const std::string&) override {}
};

void check(bool holds) {
    if (!holds) std::abort();
}

// The player's message line, checking what the race posts on it.
class CheckedLine : public RacePitBoard {
public:
    void msgLinePost(int32_t id) override { check(id >= 0 && id <= kMsgMaxPostedMessage); }
    void msgLineStayBehind(int32_t slot) override { check(slot >= 1 && slot < raceCarCount()); }
    void msgLineFinished(int32_t place) override { check(place >= 1 && place < raceCarCount()); }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = [] {
        trackInstallGeometry(fixture::oval());
        return true;
    }();
    (void)ready;
    if (size < 3) return 0;
    static CheckedLine line;
    RaceServices services = raceServices();
    services.pitBoard = &line;
    raceSetServices(services);
    carResetModule();
    sessionReset();
    flagsReset();
    pitReset();
    weatherReset();
    setupRecordReset();
    const int32_t cars = 2 + data[2] % 39;
    CarSessionSetup& s = carSessionSetup();
    s.carCount = cars;
    setOption(0, OPT_CAR_COUNT, cars);
    rosterSetCarSetCount(std::min(cars, kRosterSlots));
    // Numbered apart, so that a claimed number moves car objects.
    for (int32_t slot = 0; slot < cars; ++slot) {
        RosterDriver d;
        d.carNumber = slot;
        rosterSetDriver(slot, d);
    }
    s.playerSlot = 1;
    s.sessionType = kSessionRace;
    raceInitCars();
    const NetRole role = data[0] & 1 ? NetRole::Host : NetRole::Joiner;
    QuietRace race(role, data[1]);
    netRaceInstall(&race);
    if (role == NetRole::Joiner && cars > 2) raceRoots().player = raceCar(2);
    ArqChannel peer;
    {
        std::scoped_lock lock(linkMutex());
        linkState() = LinkState{};
        linkState().raceRunning = true;
        arqChannel().reset();
        peer.reset();
    }
    uint8_t tick = 0;
    bool driving = false;
    std::vector<int32_t> models; // each car's car object as the driving session started
    size_t at = 3;
    std::vector<std::vector<uint8_t>> bodies;
    while (at + 3 <= size) {
        const uint8_t type = data[at];
        const size_t n = std::min<size_t>(size - at - 3, size_t(data[at + 1]) | size_t(data[at + 2] & 7) << 8);
        const uint8_t* body = data + at + 3;
        at += 3 + n;
        if (type & 0x80) {
            uint8_t packet[kPktMaxSize] = {};
            std::memcpy(packet, body, std::min<size_t>(n, sizeof packet));
            if (type & 1) race.netSyncOnMasterPos(packet);
            else race.netSyncOnSlavePos(packet);
            continue;
        }
        const int32_t id = 1000 + (type & 0x1F) % 24;
        // The peer's channel keeps no copy: the body lives as long as the input.
        std::vector<uint8_t>& whole = bodies.emplace_back(body, body + n);
        if ((type & 0x20) && msgFixedSize(id) > 0) whole.resize(msgFixedSize(id));
        if (whole.empty()) continue;
        {
            std::scoped_lock lock(linkMutex());
            if (peer.sendMessage(whole.data(), id, int32_t(whole.size()), false) == 0) continue;
            uint8_t p[kArqMaxMessage];
            for (int i = 0; i < 200 && peer.inFlight(); ++i) {
                if (peer.sendBlock(tick++, 1, p) != 0) arqChannel().onData(p);
                while (arqChannel().sendAck(p) != 0) peer.onAck(p);
                if (arqChannel().sendBlock(tick, 1, p) != 0) peer.onData(p);
                while (peer.sendAck(p) != 0) arqChannel().onAck(p);
                while (peer.peekMessageId() != 0) peer.readMessage(peer.peekMessageId(), p, int32_t(sizeof p));
            }
        }
        if (const bool inRace = (type & 0x40) != 0; inRace != driving) {
            driving = inRace;
            if (!driving) {
                race.netSyncEndSession();
            } else {
                race.netSyncStartSession();
                models.clear();
                for (int32_t slot = 0; slot < cars; ++slot) models.push_back(raceCar(slot)->model);
            }
        }
        const int32_t mode = driving ? kPollInRace : kPollBetweenRaces;
        race.mpPollMessages(mode);
        race.mpPollMessages(mode); // one deferred while driving is read now
        check(race.endRequest() >= 0 && race.endRequest() <= kEndDriving);
        for (int32_t slot = 0; driving && slot < cars; ++slot) check(raceCar(slot)->model == models[size_t(slot)]);
    }
    if (driving) race.netSyncEndSession();
    for (int slot = 0; slot < kRosterSlots; ++slot)
        check(rosterDriverName(slot).size() <= kRosterNameMax && rosterNickname(slot).size() <= kRosterNicknameMax);
    for (int32_t slot = 0; slot < kCarSlots; ++slot) {
        check((flagPenaltyBits(raceCar(slot)) & ~kPenaltyAllBits) == 0);
        check(race.mpCarPitFlag(slot) == 0 || race.mpCarPitFlag(slot) == 1);
        if (slot >= cars) check(pitRequested(slot) == 0 && raceCar(slot)->damage == 0);
        if (role == NetRole::Host || raceCar(slot) != raceRoots().player)
            check(raceCar(slot)->finished == 0 && raceCar(slot)->pitOpenMark == 0);
        check(raceCar(slot)->pitOpenMark == 0 || raceCar(slot)->pitOpenMark == 1);
    }
    check(std::strlen(setupGetComment()) <= kSetupCommentMax && std::strlen(setupGetTrackName()) <= kSetupTrackNameMax);
    if (role == NetRole::Host) {
        const WeatherRecord none{};
        check(std::memcmp(&weatherCurrent(), &none, sizeof none) == 0);
        check(setupRecordCurrent().fuel == setupRecordOf(setupDefaults()).fuel);
    }
    netRaceInstall(nullptr);
    const SessionState& shown = session();
    check(shown.shownFlag >= kFlagNone && shown.shownFlag <= kFlagYellowSteady);
    check(shown.raceEndStage == kRaceEndRunning || shown.raceEndStage == kRaceEndWhite ||
          shown.raceEndStage == kRaceEndChequered);
    std::scoped_lock lock(linkMutex());
    arqChannel().shutdown();
    peer.shutdown();
    return 0;
}
