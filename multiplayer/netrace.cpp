// NETRACE - the race over the link (see netrace.h).
//
// Ticks: the race tick (the race loop's u8 counter) is written into position
// packets while the network race runs, the link tick otherwise; ages and
// freshness are signed 8-bit differences of them. The joiner keeps its ticks
// half a round trip behind the host's by setting them outright when they
// drift more than 4 ticks apart (its timer is not steered).
#include "multiplayer/netrace.h"

#include "multiplayer/arq.h"
#include "multiplayer/chat.h"
#include "multiplayer/login.h"
#include "multiplayer/link.h"
#include "multiplayer/packets.h"
#include "multiplayer/posentry.h"
#include "multiplayer/racemsg.h"
#include "sim/car.h"
#include "sim/flags.h"
#include "sim/options.h"
#include "sim/pits.h"
#include "sim/raceloop.h"
#include "sim/raceservices.h"
#include "sim/roster.h"
#include "sim/setupfile.h"
#include "sim/ringorder.h"
#include "sim/session.h"
#include "sim/stand.h"
#include "sim/worldstep.h"
#include "sim/track.h"
#include "sim/weather.h"
#include "sim/weekend.h"
#include "support/fxmath.h"
#include "support/packing.h"
#include "support/tickhooks.h"
#include "support/timer.h"
#include "support/wrap.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <vector>

namespace {

constexpr int32_t kMaxCars = 40;
constexpr uint8_t kNoStanding = 255;
constexpr int32_t kOutAsksForPit = 96;
constexpr int32_t kLapsToGoMax = 1023;

// Race events.
constexpr int16_t kEventGreen = 1;
constexpr int16_t kEventCarCaution = 2;
constexpr int16_t kEventWhite = 3;
constexpr int16_t kEventChequered = 6;
constexpr int16_t kEventCaution = 7;
constexpr int16_t kEventHostReady = 32;
constexpr int16_t kEventJoinerReady = 33;
constexpr int16_t kEventPitFlag = 34;
constexpr int16_t kEventPenaltyBits = 35;
constexpr int16_t kEventPenaltyMessage = 36;
constexpr int16_t kEventPenaltyState = 37;
constexpr int16_t kEventFlagMessage = 38;
constexpr int16_t kEventPitOpen = 39;
constexpr int16_t kEventFinished = 40;
// The value every car's caution event carries.
constexpr int32_t kCarCautionValue = 900;
// The version index of an older peer (login.h).
constexpr int32_t kOlderPeer = 0;
// The joiner's and the host's trouble levels together above this declare a
// full-course caution.
constexpr int32_t kTroubleForCaution = 2;

// Whether a network race may run in each screen state, and whether a
// screen must end for each end request (rows 1..3) and screen state.
constexpr bool kRaceAllowed[8] = {false, false, false, true, true, true, true, false};
constexpr bool kScreenEnds[3][8] = {
    {true, true, true, true, true, true, true, true},
    {false, false, false, true, true, true, true, true},
    {false, false, false, false, false, false, true, false},
};

NetRace* installed = nullptr; // under the link lock

// The weather's messages to the peer while a race is installed: the host's
// conditions (the weather sends them only there) and the joiner's circuit
// values (sent only by the joiner's race).
class NetWeatherLink : public WeatherLink {
public:
    void sendConditions(const uint8_t* record, size_t size) override { send(MSG_CONDITIONS, record, size); }
    void sendTrackCheck(const uint8_t* message, size_t size) override { send(MSG_TRACK_CHECK, message, size); }

private:
    static void send(int32_t id, const uint8_t* body, size_t size) {
        std::scoped_lock lock(linkMutex());
        arqSendMessage(body, id, int32_t(size), true);
    }
};
NetWeatherLink weatherLink;

int32_t signedAge(uint8_t newer, uint8_t older) { return static_cast<int8_t>(static_cast<uint8_t>(newer - older)); }

bool onRoad(const CarRecord* car) { return car->roadAhead != car || raceRoots().roadHead == car; }

// Into the road ring by track distance: before the first car at or beyond
// it from the head on; at the head when the head is there.
void insertOnRoad(CarRecord* car) {
    RaceRoots& roots = raceRoots();
    CarRecord* head = roots.roadHead;
    if (!head) {
        car->roadAhead = car->roadBehind = car;
        roots.roadHead = car;
        return;
    }
    CarRecord* at = head;
    for (int guard = 0; at->distance < car->distance && guard < kCarSlots; ++guard) {
        at = at->roadAhead;
        if (at == head) break;
    }
    CarRecord* behind = at->roadBehind;
    car->roadAhead = at;
    car->roadBehind = behind;
    behind->roadAhead = car;
    at->roadBehind = car;
    if (at == head && head->distance >= car->distance) roots.roadHead = car;
}

// The host's race control of the joiner's car: while no start is held, the
// penalty checks of the player's car (pit-lane speed, passing under
// caution), fed by the positions the joiner sends. It runs in the physics
// tick: the lock keeps the race installed (and alive) while it is read.
void remoteCarUpdate(CarRecord* car) {
    std::scoped_lock lock(linkMutex());
    if (installed && installed->mpStartHold() == 0) flagCheckPenalties(car);
}

// The car stands where it is for this tick.
// The field both sides name: the track choice's car count.
int32_t fieldOption() { return std::clamp(getOption(0, OPT_CAR_COUNT), 2, kMaxCars); }

void holdCar(CarRecord* car) {
    car->distStep = 0;
    car->lateralStep = 0;
    car->yawStep = 0;
}

} // namespace

NetRace::NetRace(NetRole role, int32_t peerSlot) : role_(role), peerSlot_(peerSlot) {}

void netRaceInstall(NetRace* race) {
    std::scoped_lock lock(linkMutex());
    installed = race;
    raceSetLink(race);
    weatherSetLink(race ? &weatherLink : nullptr);
}

NetRace* netRace() {
    std::scoped_lock lock(linkMutex());
    return installed;
}

int netRaceDrive(NetRace& race, const std::function<int()>& drive) {
    const TickHooks before = tickHooks();
    TickHooks linked = before;
    linked.linkReceiveTick = linkReceiveTick;
    linked.linkSendTick = linkSendTick;
    tickSetHooks(linked);
    race.netSyncStartSession();
    int failed = 1;
    // Over the link the connection owns the timer and the physics thread.
    if (raceLoopStartTickSource()) {
        failed = drive();
        raceLoopEndSimulationThread();
        timerStop();
    }
    race.netSyncEndSession();
    tickSetHooks(before);
    return failed;
}

int32_t NetRace::fieldCount() { return std::min(raceCarCount(), kMaxCars); }

uint8_t NetRace::raceTickByte() { return linkState().raceRunning ? raceLoopTickCounter() : linkState().tick; }

int32_t NetRace::mpTickByte() {
    std::scoped_lock lock(linkMutex());
    return linkState().tick;
}

int32_t NetRace::endRequest() {
    std::scoped_lock lock(linkMutex());
    return endRequest_;
}

bool NetRace::mpSessionOver() {
    std::scoped_lock lock(linkMutex());
    return role_ == NetRole::Host ? standingsSent_ : standingsCame_;
}

bool NetRace::resultComplete() {
    std::scoped_lock lock(linkMutex());
    const int32_t n = fieldCount();
    const uint64_t all = n > 1 ? ((uint64_t{1} << n) - 1) & ~uint64_t{1} : 0; // slot 0 is the pace car
    return standingsCame_ && (orderSeen_ & all) == all;
}

int NetRace::mpSetReady(int32_t who) {
    std::scoped_lock lock(linkMutex());
    if (who == 1 || who == 2) ready_[who - 1] = true;
    if (!bothReady_ && ready_[0] && ready_[1]) {
        bothReady_ = true;
        if (role_ == NetRole::Host) {
            sendRaceEvent(kEventHostReady, 0);
            // The joiner's race clock takes the host's at the start (an
            // older peer keeps none).
            if (raceIsRaceSession() && peerVersion_ != kOlderPeer) {
                uint8_t wire[kMsgRaceClockSize];
                msgWriteRaceClock({int32_t(std::max(raceClockMs(), 0) * int64_t{30} / 1000), true, true}, wire);
                arqSendMessage(wire, MSG_RACE_CLOCK, int32_t(sizeof wire), true);
            }
        }
    }
    return bothReady_ ? 1 : 0;
}

int32_t NetRace::mpStartHold() {
    std::scoped_lock lock(linkMutex());
    return bothReady_ ? 0 : 1;
}

void NetRace::netSyncStartSession() {
    std::scoped_lock lock(linkMutex());
    // The last race's end (this side's or the peer's leaving) ends no more.
    if (endRequest_ != kEndConnection) endRequest_ = 0;
    ready_[0] = ready_[1] = bothReady_ = false;
    standingsSent_ = standingsCame_ = false;
    orderSeen_ = queued_ = 0;
    masterSeen_ = slaveSeen_ = false;
    lastStanding_ = kNoStanding;
    orderCounter_ = 1;
    peerTrouble_ = 0;
    shownFlag_ = kFlagNone;
    damageTurn_ = false;
    sentPitFlag_ = 0;
    sentPenaltyBits_ = 0;
    sentNotice_ = noticeMirror_ = kNoticeWithdrawn;
    pitFlag_.fill(0);
    fresh_.fill(0);
    sample_.fill(PredictionRecord{});
    shown_.fill(PredictionRecord{});
    // The joiner's order is its own grid until the host's entries come.
    order_.fill(0);
    if (role_ == NetRole::Joiner) {
        int32_t n = 0;
        int guard = 0;
        for (const CarRecord* car = raceRoots().leader; car && n < kMaxCars && guard < kCarSlots;
             car = car->raceNext, ++guard)
            order_[size_t(n++)] = car->index;
    }
    for (int32_t slot = 1; slot < fieldCount(); ++slot) queued_ |= uint64_t{1} << slot;
    // The host's copy of the joiner's car moves only as its positions say.
    if (role_ == NetRole::Host && peerSlot_ > 0 && peerSlot_ < fieldCount()) {
        carSetStateHandlers(kStatePeer, kSubGreen, {nullptr, remoteCarUpdate, nullptr});
        carSetStateHandlers(kStatePeer, kSubCaution, {nullptr, remoteCarUpdate, nullptr});
        setCarState(raceCar(peerSlot_), kStatePeer, kSubGreen);
    }
    linkState().raceRunning = true;
    driving_ = true;
    if (role_ == NetRole::Joiner) {
        // The circuit of this session is loaded: the host compares it.
        weatherSendTrackConditions();
        sendRaceEvent(kEventJoinerReady, 0);
        mpSetReady(2);
    } else {
        mpSetReady(1);
        compareCircuit();
    }
}

// A difference is told to the joiner's player.
void NetRace::compareCircuit() {
    if (!joinerCircuitWaits_) return;
    joinerCircuitWaits_ = false;
    if (weatherSameTrackConditions(joinerCircuit_.data(), joinerCircuit_.size()) == 0)
        mpSendChat("Incompatible track!");
}

void NetRace::netSyncEndSession() {
    std::scoped_lock lock(linkMutex());
    linkState().raceRunning = false;
    driving_ = false;
    // The host's field as it came during the session, now that no race
    // runs on the cars.
    if (fieldCame_) {
        fieldCame_ = false;
        claimHostNumbers();
        takeHostNames();
    }
}

// An older peer knows no whole field's caution: it takes a car's.
bool NetRace::sendRaceEvent(int16_t kind, int32_t value) {
    if (kind == kEventCaution && peerVersion_ == kOlderPeer) {
        kind = kEventCarCaution;
        value = kCarCautionValue;
    }
    uint8_t wire[kMsgRaceEventSize];
    msgWriteRaceEvent({kind, value}, wire);
    if (arqSendMessage(wire, MSG_RACE_EVENT, int32_t(sizeof wire), true) == 0) return false;
    // The green flag and cleared penalties clear the joiner's notice.
    if (kind == kEventGreen || (kind == kEventPenaltyBits && value == 0)) sentNotice_ = kNoticeWithdrawn;
    return true;
}

void NetRace::mpSetPeerVersion(int32_t index) {
    std::scoped_lock lock(linkMutex());
    peerVersion_ = index;
}

int32_t NetRace::mpCarPitFlag(int32_t slot) {
    std::scoped_lock lock(linkMutex());
    return slot >= 0 && slot < kMaxCars ? pitFlag_[size_t(slot)] : 0;
}

// The stop that served them is over for the penalties: the bits left (if
// any) go out again with the next position packet.
void NetRace::mpSendPenaltiesCleared(int32_t slot) {
    std::scoped_lock lock(linkMutex());
    if (slot != peerSlot_ || slot <= 0 || slot >= kMaxCars) return;
    pitFlag_[size_t(slot)] = 0;
    if (sendRaceEvent(kEventPenaltyBits, 0)) sentPenaltyBits_ = 0;
}

void NetRace::mpSendPenaltyMessage(int32_t slot, int32_t id) {
    std::scoped_lock lock(linkMutex());
    if (role_ == NetRole::Host && slot == peerSlot_ && id >= 0 && id <= kMsgMaxPostedMessage)
        sendRaceEvent(kEventPenaltyMessage, id);
}

void NetRace::mpSendFlag(int32_t slot, int32_t flag) {
    std::scoped_lock lock(linkMutex());
    if (role_ != NetRole::Host || slot != peerSlot_) return;
    if (flag == kFlagWhite) sendRaceEvent(kEventWhite, 0);
    if (flag == kFlagChequered) sendRaceEvent(kEventChequered, 0);
}

void NetRace::mpSendFinished(int32_t slot, int32_t place) {
    std::scoped_lock lock(linkMutex());
    if (role_ == NetRole::Host && slot == peerSlot_ && place >= 1 && place < fieldCount())
        sendRaceEvent(kEventFinished, place);
}

void NetRace::mpSendFlagMessage(int32_t slot, int32_t id) {
    std::scoped_lock lock(linkMutex());
    if (role_ == NetRole::Host && slot == peerSlot_ && id >= 0 && id <= kMsgMaxPostedMessage)
        sendRaceEvent(kEventFlagMessage, id);
}

void NetRace::mpSendPenaltyState(int32_t slot, int32_t value) {
    std::scoped_lock lock(linkMutex());
    if (role_ != NetRole::Host || slot != peerSlot_ || value < kNoticeWithdrawn || value >= fieldCount()) return;
    if (value != sentNotice_ && sendRaceEvent(kEventPenaltyState, value)) sentNotice_ = value;
}

void NetRace::mpSendPitOpen(int32_t slot, int32_t value) {
    std::scoped_lock lock(linkMutex());
    if (role_ == NetRole::Host && slot == peerSlot_ && (value == 0 || value == 1)) sendRaceEvent(kEventPitOpen, value);
}

// The events that follow a change rather than a moment, checked before each
// position packet: the joiner's pit request to the host, the joiner car's
// penalties to the joiner. A change the ARQ queue cannot take yet goes out
// with a later packet.
void NetRace::sendPeerEvents() {
    if (role_ == NetRole::Joiner) {
        const CarRecord* own = raceRoots().player;
        const int32_t flag = own && pitRequested(own->index) != 0 ? 1 : 0;
        if (flag != sentPitFlag_ && sendRaceEvent(kEventPitFlag, flag)) sentPitFlag_ = flag;
        return;
    }
    if (peerSlot_ <= 0 || peerSlot_ >= fieldCount()) return;
    const uint32_t bits = flagPenaltyBits(raceCar(peerSlot_));
    if (bits != sentPenaltyBits_ && sendRaceEvent(kEventPenaltyBits, int32_t(bits))) sentPenaltyBits_ = bits;
}

void NetRace::mpSendLeave(bool loggedOff) {
    std::scoped_lock lock(linkMutex());
    linkState().raceRunning = false;
    const uint8_t value = loggedOff ? 1 : 0;
    arqSendMessage(&value, MSG_LEAVE, 1, true);
}

void NetRace::mpSendChat(const std::string& text) {
    const std::vector<uint8_t> wire = msgWriteChat(text);
    std::scoped_lock lock(linkMutex());
    arqSendMessage(wire.data(), MSG_CHAT, int32_t(wire.size()), true);
}

void NetRace::chatReceived(const std::string& text) { chatLogLine(chatReceivedText(text).c_str()); }

void NetRace::sendStandings() {
    StandingsMessage m;
    m.cautions = uint8_t(std::clamp(session().cautionCount, 0, 255));
    m.cautionLaps = int16_t(std::clamp(flagLapsUnderCaution(), 0, INT16_MAX));
    m.leadChanges = int16_t(std::clamp(session().leadChanges, 0, INT16_MAX));
    m.marginMs = std::max(standVictoryMargin(), -1);
    for (int32_t slot = 1; slot < fieldCount(); ++slot)
        m.lapsLed[slot] = int16_t(std::clamp(raceCar(slot)->lapsLed, 0, INT16_MAX));
    uint8_t wire[kMsgStandingsSize];
    msgWriteStandings(m, wire);
    arqSendMessage(wire, MSG_STANDINGS, int32_t(sizeof wire), true);
    standingsSent_ = true;
}

// --- The message service ------------------------------------------------

int NetRace::mpPollMessages(int32_t mode) {
    std::scoped_lock lock(linkMutex());
    LinkState& ls = linkState();
    if (mode != 5) mode_ = std::clamp(mode, 0, 7);
    if (ls.endRequest != 0) endRequest_ = kEndConnection;
    if (ls.ticksSinceGood >= kLostTicks) {
        endRequest_ = kEndConnection;
        ls.ticksSinceGood -= 50;
        if (!lostShown_) chatLogLine("Lost connection");
        lostShown_ = true;
    }
    if (!kRaceAllowed[mode_]) ls.raceRunning = false;
    const int32_t id = arqPeekMessageId();
    if (id != 0) {
        const bool deferred = id == MSG_CAR_ENTRY || id == MSG_LEAVE;
        if (role_ == NetRole::Joiner && mode_ == kPollInRace && deferred) {
            endRequest_ = kEndDriving;
            return 0;
        }
        readMessage(id);
    }
    if (endRequest_ != 0 && kScreenEnds[endRequest_ - 1][mode_]) return 0;
    endRequest_ = 0;
    return 1;
}

void NetRace::readMessage(int32_t id) {
    uint8_t buf[kArqMaxMessage];
    const int32_t n = arqReadMessage(id, buf, int32_t(sizeof buf));
    const size_t size = n > 0 ? size_t(n) : 0;
    bool taken = true;
    char line[96];
    switch (id) {
    case MSG_LOGIN:
        // A second login: the peer has started again.
        endRequest_ = kEndConnection;
        break;
    case MSG_RACE_EVENT: {
        RaceEventMessage m;
        taken = msgReadRaceEvent(buf, size, m) && onRaceEvent(m.kind, m.value);
        break;
    }
    case MSG_STANDINGS: {
        StandingsMessage m;
        taken = role_ == NetRole::Joiner && msgReadStandings(buf, size, m);
        if (taken) {
            session().cautionCount = m.cautions;
            session().leadChanges = m.leadChanges;
            for (int32_t slot = 1; slot < fieldCount(); ++slot) raceCar(slot)->lapsLed = m.lapsLed[slot];
            standingsCame_ = true;
            orderSeen_ = 0;
        }
        break;
    }
    case MSG_RACE_CLOCK: {
        RaceClockMessage m;
        taken = role_ == NetRole::Joiner && msgReadRaceClock(buf, size, m);
        if (taken && m.running) raceSetClock(int32_t(std::min<int64_t>(m.value * int64_t{1000} / 30, INT32_MAX)));
        break;
    }
    case MSG_CHAT: {
        std::string text;
        taken = msgReadChat(buf, size, text);
        if (taken) chatReceived(text);
        break;
    }
    case MSG_PHASE: {
        // The host reads the joiner's ask, the joiner the host's phase.
        PhaseMessage m;
        taken = msgReadPhase(buf, size, m) && m.fromHost == (role_ == NetRole::Joiner);
        if (taken && role_ == NetRole::Host && m.flag == 0) {
            // The joiner is ready to follow: the phase as soon as the
            // weekend has told it.
            asked_ = true;
            if (hostPhase_ >= 0) {
                sentPhase_ = -1;
                mpSendPhase(hostPhase_);
            }
        }
        if (taken && role_ == NetRole::Joiner && m.flag == 1) {
            // The phase the joiner races changes nothing; another ends its
            // race, and its weekend takes the phase after it.
            if (mode_ == kPollInRace && m.phase != weekendState().phase) endRequest_ = kEndDriving;
            phaseReceived(m.phase);
        }
        break;
    }
    case MSG_NAMES: {
        std::vector<NameRecord> records;
        taken = role_ == NetRole::Joiner && msgReadNames(buf, size, fieldOption(), records);
        if (taken) onNames(records);
        break;
    }
    case MSG_CAR_NUMBERS: {
        std::vector<uint8_t> numbers;
        taken = role_ == NetRole::Joiner && msgReadCarNumbers(buf, size, fieldOption(), numbers);
        if (taken) onCarNumbers(numbers);
        break;
    }
    case MSG_LEAVE: {
        uint8_t loggedOff = 0;
        taken = msgReadLeave(buf, size, loggedOff);
        if (taken) {
            endRequest_ = loggedOff ? kEndConnection : kEndSession;
            chatLogLine("Remote user");
            chatLogLine(loggedOff ? "Logged Off" : "Leaving Race");
        }
        break;
    }
    case MSG_CONDITIONS:
        // The host's weather for the weekend. A host's peer sends none: two
        // hosts end the connection.
        if (role_ == NetRole::Host) {
            endRequest_ = kEndConnection;
            break;
        }
        taken = weatherTake(buf, size) == 0;
        if (taken) conditionsReceived();
        break;
    case MSG_TRACK_CHECK:
        // The joiner's circuit values, compared with the host's circuit
        // while its driving session has it loaded, else as its next starts.
        taken = role_ == NetRole::Host && size == joinerCircuit_.size();
        if (taken) {
            std::copy_n(buf, size, joinerCircuit_.begin());
            joinerCircuitWaits_ = true;
            if (linkState().raceRunning) compareCircuit();
        }
        break;
    case MSG_SETUP:
        // The host's setup for this side's car, taken and applied at once.
        taken = role_ == NetRole::Joiner && size == msgFixedSize(id);
        if (taken) setupReceiveFromPeer(buf);
        break;
    case MSG_CAR_ENTRY:
        // A car's replay entry (bits 1-7 of its first byte the car): nothing
        // here replays the host's entries, so a sound one is only logged.
        taken = role_ == NetRole::Joiner && size == msgFixedSize(id) && buf[0] >> 1 < fieldOption();
        if (taken) {
            std::snprintf(line, sizeof line, "Took message %d for car %d", int(id), int(buf[0] >> 1));
            chatLogLine(line);
        }
        break;
    default:
        std::snprintf(line, sizeof line, "Dropped message %d (%d bytes)", int(id), int(n));
        chatLogLine(line);
        return;
    }
    if (!taken) {
        std::snprintf(line, sizeof line, "Dropped malformed message %d (%d bytes)", int(id), int(n));
        chatLogLine(line);
    }
}

bool NetRace::onRaceEvent(int16_t kind, int32_t value) {
    const bool host = role_ == NetRole::Host;
    switch (kind) {
    case kEventPitFlag: {
        // The joiner's pit request, into race control's copy of its car.
        if (!host || (value != 0 && value != 1)) return false;
        if (peerSlot_ <= 0 || peerSlot_ >= fieldCount()) return false;
        pitFlag_[size_t(peerSlot_)] = value;
        pitSetRequest(peerSlot_, value);
        return true;
    }
    case kEventPenaltyBits: {
        // The host's penalties of this side's car replace its own.
        if (host || (uint32_t(value) & ~kPenaltyAllBits) != 0) return false;
        const CarRecord* own = raceRoots().player;
        if (!own) return false;
        flagClearPenalty(own, kPenaltyAllBits);
        flagAddPenalty(own, uint32_t(value));
        if (value == 0) noticeMirror_ = kNoticeWithdrawn;
        return true;
    }
    case kEventPenaltyState:
        // The stay-behind notice for this side's car, shown with each of
        // the host's position packets (netSyncOnMasterPos).
        if (host || value < kNoticeWithdrawn || value >= fieldCount()) return false;
        noticeMirror_ = value;
        return true;
    case kEventPitOpen: {
        CarRecord* own = raceRoots().player;
        if (host || !own || (value != 0 && value != 1)) return false;
        own->pitOpenMark = value;
        if (value == 1) raceServices().pitBoard->msgLinePost(kMsgPitOpen);
        return true;
    }
    case kEventPenaltyMessage: {
        // The black flag and the message (an id the reader has bounded);
        // a disqualification comes with the host's running order as well.
        CarRecord* own = raceRoots().player;
        if (host || !own) return false;
        session().shownFlag = kFlagBlack;
        raceServices().pitBoard->msgLinePost(value);
        if (value == kMsgDisqualified) own->reasonOut = kReasonDq;
        return true;
    }
    case kEventWhite:
    case kEventChequered: {
        // The flags of the race's end for this side's player.
        if (host || value != 0) return false;
        SessionState& s = session();
        s.shownFlag = kind == kEventWhite ? kFlagWhite : kFlagChequered;
        s.raceEndStage = kind == kEventWhite ? kRaceEndWhite : kRaceEndChequered;
        return true;
    }
    case kEventFlagMessage:
        // Race control's message for every car (an id the reader has bounded).
        if (host) return false;
        raceServices().pitBoard->msgLinePost(value);
        return true;
    case kEventFinished: {
        // This side's car has finished, in the host's place for it: its race
        // ends here as it did there.
        CarRecord* own = raceRoots().player;
        if (host || !own || value < 1 || value >= fieldCount()) return false;
        own->finished = 1;
        if (value == 1) raceServices().pitBoard->msgLinePost(kMsgYouWon);
        else raceServices().pitBoard->msgLineFinished(value);
        return true;
    }
    default:
        break;
    }
    if (kind == kEventGreen && !host) noticeMirror_ = kNoticeWithdrawn;
    if (!host && linkState().raceRunning) {
        if (kind == kEventGreen) flagGoGreen();
        if (kind == kEventCaution || kind == kEventCarCaution) flagShowYellow();
    }
    if (kind == kEventHostReady && !host) mpSetReady(1);
    if (kind == kEventJoinerReady && host) mpSetReady(2);
    return true;
}

// --- Latency and ticks ----------------------------------------------------

void NetRace::takeLatency(uint8_t sample) {
    LinkState& ls = linkState();
    if (ls.poorCountdown > 0) {
        if (std::abs(int32_t(sample) - ls.latency) <= 3) {
            if (--ls.poorCountdown == 0) {
                char line[64];
                std::snprintf(line, sizeof line, "Latency of %d.%02d seconds", int(sample / 60),
                              int(sample % 60 * 100 / 60));
                chatLogLine(line);
            }
        } else {
            ls.poorCountdown = std::min(std::max(ls.latency, 2), 8);
        }
    }
    ls.latency = std::max<int32_t>(sample, 1);
}

void NetRace::alignClock() {
    LinkState& ls = linkState();
    const uint8_t half = uint8_t(ls.latency / 2);
    const uint8_t target = uint8_t(half + hostTickRef_);
    const int32_t offset = signedAge(raceTickByte(), target);
    if (std::abs(offset) > 4) {
        ls.tick = target;
        if (ls.raceRunning) {
            const uint8_t now = raceLoopTickCounter();
            raceLoopSetTickCounter(uint8_t((target & 0xFE) | (now & 1)));
        }
    }
}

uint8_t NetRace::keepAliveLat() {
    std::scoped_lock lock(linkMutex());
    if (role_ == NetRole::Host) return uint8_t(std::min(linkState().latency, 255));
    const uint8_t lat = echo_;
    echo_ = 0;
    return lat;
}

void NetRace::netSyncOnNull(const uint8_t* p) {
    std::scoped_lock lock(linkMutex());
    const bool peerIsHost = p[kPktNullHost] == 1;
    if (peerIsHost == (role_ == NetRole::Host)) {
        endRequest_ = kEndConnection;
        return;
    }
    const uint8_t lat = p[kPktLat];
    if (role_ == NetRole::Host) {
        if (lat != 0) takeLatency(uint8_t(raceTickByte() - lat));
        return;
    }
    hostTickRef_ = p[kPktTick];
    if (lat != 0) takeLatency(lat);
    linkState().tick = uint8_t(linkState().latency / 2 + hostTickRef_);
    echo_ = hostTickRef_;
}

// --- Position packets -----------------------------------------------------

void NetRace::netSyncSendPosition() {
    std::scoped_lock lock(linkMutex());
    const int32_t own = raceRoots().player ? raceRoots().player->index : -1;
    if (own < 0) return;
    uint8_t p[kPktMaxSize] = {};
    sendPeerEvents();
    if (role_ == NetRole::Joiner) {
        if (!linkMayQueue(PKT_SLAVEPOS)) return;
        const CarRecord* car = raceCar(own);
        p[0] = PKT_SLAVEPOS;
        p[kPktTick] = raceTickByte();
        p[kPktLat] = echo_;
        p[kPktSlaveFlags] = uint8_t(std::clamp(dmgTroubleLevel(car), 0, 15) | (fresh_[size_t(own)] ? 0x10 : 0));
        packPutI32(p + kPktSlaveDistance, car->distance);
        packPutI32(p + kPktSlaveLateral, car->lateral);
        packPutI32(p + kPktSlaveHeading, car->heading);
        packPutI32(p + kPktSlaveSpeed, car->speed);
        packPutI32(p + kPktSlaveLatSpeed, car->lateralStep);
        packPutI32(p + kPktSlaveDamage, int32_t(car->damage));
        p[kPktSlaveStanding] = lastStanding_;
        lastStanding_ = kNoStanding;
        linkSendPacket(p, pktSize(PKT_SLAVEPOS));
    } else {
        if (!linkMayQueue(PKT_MASTERPOS)) return;
        netSyncBuildMasterPos(p);
        p[kPktLat] = uint8_t(std::min(linkState().latency, 255));
        linkSendPacket(p, pktSize(PKT_MASTERPOS));
    }
    echo_ = 0;
}

void NetRace::netSyncBuildMasterPos(uint8_t* p) {
    std::scoped_lock lock(linkMutex());
    const uint8_t tick = raceTickByte();
    p[0] = PKT_MASTERPOS;
    p[kPktTick] = tick;
    uint8_t* entry = p + kPktMasterEntries;
    int32_t written = 0;
    const bool peerValid = peerSlot_ > 0 && peerSlot_ < fieldCount();
    CarRecord* joiner = peerValid ? raceCar(peerSlot_) : nullptr;
    if (joiner) {
        const bool backwards = std::abs(joiner->heading) > 0x40000000;
        const bool withPitLane = (tick & 2) || pitInPitLane(joiner);
        static constexpr int32_t kStepsAhead[4] = {7, 5, 2, 5};
        // Until its first positions the joiner's car is not on the road.
        CarRecord* start = onRoad(joiner) ? joiner : raceRoots().roadHead;
        for (int32_t k = kStepsAhead[(tick & 6) >> 1]; k > 0 && start; --k)
            start = backwards ? start->roadBehind : start->roadAhead;
        const int32_t limit = (tick & 2) ? kPosEntriesPerPacket : kPosEntriesPerPacket - 1;
        // The host's own car is in every packet, wherever it is on the road
        // and in the pit lane too: the joiner races it, and a car sent only
        // while it is among the cars around the joiner's would stand still
        // on the joiner's screen whenever it is not.
        CarRecord* own = raceRoots().player;
        if (own == joiner || !own || !onRoad(own) || own->index >= fieldCount()) own = nullptr;
        const auto put = [&](const CarRecord* car) {
            const PositionSample s{car->index, car->distance, car->lateral, car->heading};
            posWritePosition(entry + written * kPosEntrySize, s, fresh_[size_t(car->index)] == 0);
            ++written;
        };
        if (own) put(own);
        CarRecord* car = start;
        for (int guard = 0; car && onRoad(car) && written < limit && guard < kCarSlots; ++guard) {
            if (car != joiner && car != own && car->index < fieldCount() && (withPitLane || !pitInPitLane(car)))
                put(car);
            car = backwards ? car->roadAhead : car->roadBehind;
            if (car == start) break;
        }
    }
    if (written < kPosEntriesPerPacket) buildControl(entry + written++ * kPosEntrySize);
    for (; written < kPosEntriesPerPacket; ++written) posWriteEmpty(entry + written * kPosEntrySize);
}

// The control entry: the running order of a car whose place changed first,
// else the field in turn, a car's damage and then its running order.
void NetRace::buildControl(uint8_t* e) {
    const int32_t n = fieldCount();
    if (n < 2) return posWriteEmpty(e);
    const int32_t next = (std::max(orderCounter_, 1) - 1) % (n - 1) + 1;
    int32_t slot = -1;
    if (raceLoopTickCounter() & 0x3C) {
        for (int32_t i = 0; i < n - 1 && slot < 0; ++i) {
            const int32_t s = (next - 1 + i) % (n - 1) + 1;
            if (queued_ >> s & 1) slot = s;
        }
    }
    if (slot < 0) {
        // The field in turn, each car's damage entry before its order entry.
        damageTurn_ = !damageTurn_;
        if (damageTurn_) return posWriteDamage(e, next, raceCar(next)->damage);
        slot = next;
    }
    orderCounter_ = slot % (n - 1) + 1;
    const CarRecord* car = raceCar(slot);
    OrderEntry o;
    o.slot = slot;
    o.position = std::clamp(racePositionMap()[size_t(slot)], 0, 63);
    o.out = car->reasonOut != kReasonRunning;
    o.value = o.out ? int32_t(car->reasonOut) : car->lineTime;
    o.lapsToGo = std::clamp(car->lapsToGo, 0, kLapsToGoMax);
    posWriteOrder(e, o);
}

void NetRace::netSyncQueueCar(int32_t slot) {
    std::scoped_lock lock(linkMutex());
    if (slot > 0 && slot < fieldCount()) queued_ |= uint64_t{1} << slot;
}

void NetRace::netSyncOnMasterPos(const uint8_t* p) {
    std::scoped_lock lock(linkMutex());
    if (role_ == NetRole::Host) {
        endRequest_ = kEndConnection;
        return;
    }
    const uint8_t tick = p[kPktTick];
    if (masterSeen_ && signedAge(tick, lastMasterTick_) <= 0) return;
    masterSeen_ = true;
    lastMasterTick_ = tick;
    hostTickRef_ = tick;
    echo_ = tick;
    takeLatency(p[kPktLat]);
    alignClock();
    if (!linkState().raceRunning) return;
    applyEntries(p + kPktMasterEntries);
    showNotice();
}

// The host's stay-behind notice for this side's player, while it stands.
void NetRace::showNotice() {
    if (noticeMirror_ == kNoticeWithdrawn) return;
    if (noticeMirror_ == kNoticeBehindPaceCar) raceServices().pitBoard->msgLinePost(kMsgStayBehindPace);
    else raceServices().pitBoard->msgLineStayBehind(noticeMirror_);
}

void NetRace::netSyncOnSlavePos(const uint8_t* p) {
    std::scoped_lock lock(linkMutex());
    if (role_ == NetRole::Joiner) {
        endRequest_ = kEndConnection;
        return;
    }
    if (!linkState().raceRunning || peerSlot_ <= 0 || peerSlot_ >= fieldCount()) return;
    const uint8_t tick = p[kPktTick];
    if (slaveSeen_ && signedAge(tick, lastSlaveTick_) <= 0) return;
    slaveSeen_ = true;
    lastSlaveTick_ = tick;
    if (p[kPktLat] != 0) takeLatency(uint8_t(raceTickByte() - p[kPktLat]));
    takeSample(peerSlot_, tick, packGetI32(p + kPktSlaveDistance), packGetI32(p + kPktSlaveLateral),
               packGetI32(p + kPktSlaveHeading));
    CarRecord* car = raceCar(peerSlot_);
    car->damage = uint32_t(packGetI32(p + kPktSlaveDamage));
    peerTrouble_ = p[kPktSlaveFlags] & 15;
    if (p[kPktSlaveFlags] & 0x10) {
        fresh_[size_t(peerSlot_)] = std::max<uint8_t>(fresh_[size_t(peerSlot_)], 5);
        sample_[size_t(peerSlot_)] = shown_[size_t(peerSlot_)] = PredictionRecord{};
    }
    const uint8_t standing = p[kPktSlaveStanding];
    if (standing < fieldCount()) queued_ &= ~(uint64_t{1} << standing);
}

void NetRace::applyEntries(const uint8_t* entries) {
    const int32_t n = fieldCount();
    const int32_t own = raceRoots().player ? raceRoots().player->index : -1;
    for (int32_t i = 0; i < kPosEntriesPerPacket; ++i) {
        const DecodedEntry d = posReadEntry(entries + i * kPosEntrySize);
        switch (d.kind) {
        case EntryKind::Position:
            if (d.position.slot < n)
                takeSample(d.position.slot, hostTickRef_, d.position.distance, d.position.lateral,
                           d.position.heading);
            break;
        case EntryKind::Order:
            if (d.order.slot < n && d.order.position < n)
                onOrderEntry(d.order.slot, d.order.position, d.order.value, d.order.lapsToGo, d.order.out);
            break;
        case EntryKind::Damage:
            if (d.damageSlot < n && d.damageSlot != own) raceCar(d.damageSlot)->damage = d.damage;
            break;
        default:
            break;
        }
    }
}

void NetRace::onOrderEntry(int32_t slot, int32_t position, int32_t value, int32_t lapsToGo, bool out) {
    CarRecord* car = raceCar(slot);
    lastStanding_ = uint8_t(slot);
    if (standingsCame_) orderSeen_ |= uint64_t{1} << slot;
    if (out) {
        if (value != kOutAsksForPit) car->reasonOut = uint32_t(value);
    } else {
        const int32_t before = car->lineTime;
        if (lapsToGo != car->lapsToGo && before != kNoCrossing && value != kNoCrossing && value > before &&
            value - before < car->bestLap)
            car->bestLap = value - before;
        car->lineTime = value;
    }
    car->lapsToGo = lapsToGo;
    // The car moves to its place; the cars between shift by one.
    const int32_t n = fieldCount();
    auto at = std::find(order_.begin(), order_.begin() + n, slot);
    if (at == order_.begin() + n) return;
    const auto to = order_.begin() + position;
    if (at < to) std::rotate(at, at + 1, to + 1);
    else if (to < at) std::rotate(to, at, at + 1);
    applyOrder();
}

// The race order chain and the position map follow the running order.
void NetRace::applyOrder() {
    const int32_t n = fieldCount();
    std::array<int32_t, kCarSlots> running{};
    std::array<int32_t, kCarSlots> map = racePositionMap();
    CarRecord* prev = nullptr;
    int32_t placed = 0;
    for (int32_t k = 0; k < n; ++k) {
        CarRecord* car = raceCar(order_[size_t(k)]);
        running[size_t(k)] = car->index;
        map[size_t(car->index)] = k;
        car->racePrev = prev;
        car->raceNext = nullptr;
        if (prev) prev->raceNext = car;
        else raceRoots().leader = car;
        prev = car;
        ++placed;
    }
    if (placed < kCarSlots) running[size_t(placed)] = 0;
    raceSetOrders(running, map);
}

// --- Prediction -------------------------------------------------------------

void NetRace::takeSample(int32_t slot, uint8_t tick, int32_t distance, int32_t lateral, int32_t heading) {
    CarRecord* car = raceCar(slot);
    if (car == raceRoots().player) return;
    PredictionRecord& s = sample_[size_t(slot)];
    if (lateral == kNoLateral) {
        s.flags = 0;
        car->distStep = trackDistDiff(car->distance, distance);
        return;
    }
    WorldPose pose{};
    trackToWorld(&pose, distance, lateral);
    const int32_t h = wrapAdd(pose.heading, heading);
    if (predTakeSample(s, tick, pose.x, pose.y, h) == SampleTaken::Restarted)
        car->distStep = trackDistDiff(car->distance, distance);
}

void NetRace::netSyncTick() {
    std::scoped_lock lock(linkMutex());
    if (!linkState().raceRunning) return;
    for (uint8_t& f : fresh_)
        if (f > 0) --f;
    const uint8_t tick = raceLoopTickCounter();
    if (role_ == NetRole::Host) {
        if (peerSlot_ > 0 && peerSlot_ < fieldCount()) predictCar(peerSlot_, tick);
        if (!standingsSent_ && raceIsRaceSession() && standSessionOver()) sendStandings();
        // A car in trouble on each side, or one in much: a full-course caution.
        const CarRecord* own = raceRoots().player;
        if (own && peerTrouble_ + dmgTroubleLevel(own) > kTroubleForCaution) flagThrowCaution();
        // The joiner's flags follow the host's race control.
        const int32_t flag = session().shownFlag;
        if (flag != shownFlag_) {
            shownFlag_ = flag;
            if (flag == kFlagGreen) sendRaceEvent(kEventGreen, 0);
            if (flag == kFlagYellow) sendRaceEvent(kEventCaution, 0);
        }
        return;
    }
    // The road holds the joiner's own car and the cars shown this tick.
    CarRecord* own = raceRoots().player;
    if (!own) return;
    own->roadAhead = own->roadBehind = own;
    raceRoots().roadHead = own;
    for (int32_t slot = 0; slot < fieldCount(); ++slot)
        if (raceCar(slot) != own) predictCar(slot, tick);
    raceRebuildActiveRing();
}

void NetRace::predictCar(int32_t slot, uint8_t tick) {
    CarRecord* car = raceCar(slot);
    PredictionRecord& s = sample_[size_t(slot)];
    PredictionRecord& o = shown_[size_t(slot)];
    const int32_t age = role_ == NetRole::Host ? int32_t(uint8_t(tick - s.tick)) : signedAge(tick, s.tick);
    PredictedState target;
    if (!s.flags || age / 2 < -4 || age / 2 >= kPredMaxSteps || !predExtrapolate(s, tick, target)) {
        if (s.flags && (age / 2 < -4 || age / 2 >= kPredMaxSteps)) s = PredictionRecord{};
        o.flags = 0;
        o.tick = tick;
        holdCar(car);
        return;
    }
    const bool snapped = predApply(o, tick, target, role_ == NetRole::Host);
    if (!onRoad(car)) insertOnRoad(car);
    TrackPosition at{};
    trackFromWorldHint(car->sectionHint, &at, o.x, o.y, 0);
    WorldPose road{};
    trackToWorld(&road, at.distance, at.lateral);
    const int32_t theta = road.heading;
    if (snapped) {
        car->heading = wrapSub(o.h, theta);
        if (role_ == NetRole::Host) {
            car->distStep = trackDistDiff(car->distance, at.distance);
        } else {
            car->distance = at.distance;
            car->distStep = 0;
        }
        car->lateral = at.lateral;
        car->lateralStep = car->yawStep = 0;
        return;
    }
    car->distStep = trackDistDiff(car->distance, at.distance);
    car->speed = fxMul30(o.vx, fxCos(theta)) + fxMul30(o.vy, fxSin(theta));
    car->lateralStep = wrapSub(at.lateral, car->lateral);
    car->yawStep = wrapSub(wrapSub(o.h, theta), car->heading);
}

// --- The weekend over the link -----------------------------------------------

void NetRace::mpSendPhase(int32_t phase) {
    std::scoped_lock lock(linkMutex());
    if (role_ != NetRole::Host || phase < 0 || phase >= kPhaseCount) return;
    hostPhase_ = phase;
    // A phase already told would end a joiner's race for nothing.
    if (!asked_ || phase == sentPhase_) return;
    sentPhase_ = phase;
    sendField();
    sendPhase();
}

void NetRace::mpAskPhase() {
    std::scoped_lock lock(linkMutex());
    if (role_ != NetRole::Joiner) return;
    uint8_t wire[kMsgPhaseHostSize];
    const size_t n = msgWritePhase(PhaseMessage{}, wire);
    arqSendMessage(wire, MSG_PHASE, int32_t(n), true);
}

void NetRace::phaseReceived(int32_t) {}

void NetRace::conditionsReceived() {}

// Every car's number and names as this side has them.
void NetRace::sendField() {
    const int32_t n = fieldOption();
    std::vector<NameRecord> records;
    std::vector<uint8_t> numbers;
    for (int32_t slot = 1; slot < n; ++slot) {
        records.push_back({slot, rosterDriverName(slot), rosterNickname(slot)});
        numbers.push_back(uint8_t(std::clamp(rosterCarNumber(slot), 0, 255)));
    }
    // The numbers first, so that the greetings of new names carry them.
    std::vector<uint8_t> wire = msgWriteCarNumbers(numbers);
    arqSendMessage(wire.data(), MSG_CAR_NUMBERS, int32_t(wire.size()), true);
    // The names are longer than a copy the channel keeps: they go from a
    // buffer of our own, used again only after the channel's ring has
    // turned over (so the message it held is sent).
    std::vector<uint8_t>& names = namesWire_[namesNext_];
    namesNext_ = (namesNext_ + 1) % namesWire_.size();
    names = msgWriteNames(records);
    arqSendMessage(names.data(), MSG_NAMES, int32_t(names.size()), false);
}

// The phase with the running order of the field as race control has it.
void NetRace::sendPhase() {
    PhaseMessage m;
    m.flag = 1;
    m.phase = uint8_t(hostPhase_);
    m.fromHost = true;
    m.carCount = uint8_t(fieldOption());
    uint64_t seen = 0;
    int guard = 0;
    for (const CarRecord* car = raceRoots().leader; car && guard < kCarSlots; car = car->raceNext, ++guard) {
        const int32_t slot = car->index;
        if (slot < 1 || slot >= m.carCount || (seen >> slot & 1)) continue;
        seen |= uint64_t{1} << slot;
        m.order.push_back(uint8_t(slot));
    }
    uint8_t wire[kMsgPhaseHostSize];
    const size_t n = msgWritePhase(m, wire);
    arqSendMessage(wire, MSG_PHASE, int32_t(n), true);
}

// A claimed number can move a car to another slot's record, and a name
// changes what the race shows: while this side drives, the host's field
// waits for the session's end.
void NetRace::onCarNumbers(const std::vector<uint8_t>& numbers) {
    hostNumbers_ = numbers;
    if (driving_) fieldCame_ = true;
    else claimHostNumbers();
}

void NetRace::claimHostNumbers() {
    for (size_t i = 0; i < hostNumbers_.size(); ++i) rosterClaimCarNumber(int(i + 1), hostNumbers_[i]);
}

void NetRace::onNames(const std::vector<NameRecord>& records) {
    hostNames_ = records;
    if (driving_) fieldCame_ = true;
    else takeHostNames();
}

void NetRace::takeHostNames() {
    for (const NameRecord& r : hostNames_) {
        if (r.slot < 1) continue;
        if (rosterDriverName(r.slot) == r.driverName && rosterNickname(r.slot) == r.shortName) continue;
        rosterSetDriverName(r.slot, r.driverName.c_str());
        rosterSetNickname(r.slot, r.shortName.c_str());
        // The joiner's own car is no one to greet, nor the host's player,
        // whom the login greeted (its short name may come cut to the
        // message's field).
        if (r.slot != peerSlot_ && r.slot != players_[0].slot)
            chatLogLine(loginGreeting(r.driverName, r.shortName, rosterCarNumber(r.slot)).c_str());
    }
}

void NetRace::mpKeepPlayerNames() {
    std::scoped_lock lock(linkMutex());
    const int32_t slots[2] = {1, peerSlot_};
    for (int i = 0; i < 2; ++i) players_[i] = {slots[i], rosterDriverName(slots[i]), rosterNickname(slots[i])};
}

void NetRace::applyHostField() {
    for (const NameRecord& r : hostNames_) {
        rosterSetDriverName(r.slot, r.driverName.c_str());
        rosterSetNickname(r.slot, r.shortName.c_str());
    }
    claimHostNumbers();
}

void NetRace::mpTakeField() {
    std::scoped_lock lock(linkMutex());
    for (const NameRecord& p : players_) {
        if (p.slot < 1) continue;
        rosterSetDriverName(p.slot, p.driverName.c_str());
        rosterSetNickname(p.slot, p.shortName.c_str());
    }
    if (role_ == NetRole::Joiner) applyHostField();
    else sendField();
}
