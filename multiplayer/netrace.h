// NETRACE - a two-player race over the open link: the message service
// (mpPollMessages: one race message at a time, the lost-link test, the end
// requests), the start handshake, and the position synchronisation (the
// host's and the joiner's position packets, the running order carried to
// the joiner, the latency and tick alignment) with the remote cars driven by
// the predictor (predict.h). Between races the host tells the joiner its
// weekend's phases with the field's car numbers and names, and the
// joiner's weekend and field follow. The host's weather goes to the joiner
// whenever it is set, and the joiner's circuit values to the host at each
// of its driving sessions' start, which tells a joiner on another circuit.
//
// The host runs the computer drivers and race control; its position
// packets carry up to seven cars around the joiner's car and one control
// entry (a car's running order, lap time and laps to go). The joiner drives
// its own car and sends it in every packet it may. Every value from the peer
// is checked against the field before it is used.
//
// Lifecycle: netRaceInstall after the login, with the joiner's slot;
// netSyncStartSession when a driving session starts; netRaceInstall(nullptr)
// before the link closes (the race lives until that returns: the tick's
// update of the peer's car reads it under the lock). Threads: the packet
// handlers run in the tick dispatch, the service and the sync on the
// physics task; all state is under the link lock.
#pragma once

#include "multiplayer/arq.h"
#include "multiplayer/predict.h"
#include "multiplayer/racemsg.h"
#include "sim/racelink.h"
#include "sim/weather.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// Session end requests.
inline constexpr int32_t kEndConnection = 1;
inline constexpr int32_t kEndSession = 2;
inline constexpr int32_t kEndDriving = 3;
// Ticks without a packet after which the link counts as lost.
inline constexpr int32_t kLostTicks = 150;

class NetRace : public RaceLink {
public:
    NetRace(NetRole role, int32_t peerSlot);

    NetRole netRole() override { return role_; }
    int mpPollMessages(int32_t mode) override;
    int32_t mpTickByte() override;
    int mpSetReady(int32_t who) override;
    int32_t mpStartHold() override;
    int32_t mpPeerCarSlot() override { return peerSlot_; }
    bool mpSessionOver() override;
    int32_t mpCarPitFlag(int32_t slot) override;
    void mpSendPenaltiesCleared(int32_t slot) override;
    void mpSendPenaltyMessage(int32_t slot, int32_t id) override;
    void mpSendFlag(int32_t slot, int32_t flag) override;
    void mpSendFinished(int32_t slot, int32_t place) override;
    void mpSendFlagMessage(int32_t slot, int32_t id) override;
    void mpSendPenaltyState(int32_t slot, int32_t value) override;
    void mpSendPitOpen(int32_t slot, int32_t value) override;
    // The peer's version index as the login found it (login.h): an older
    // peer (0) takes the whole field's caution as a car's and no race clock.
    void mpSetPeerVersion(int32_t index);
    void netSyncTick() override;
    void netSyncSendPosition() override;
    void netSyncQueueCar(int32_t slot) override;

    // A driving session starts on this side: the per-session state anew,
    // the network race running, this side ready.
    void netSyncStartSession();
    // The driving session ends here: the link's keep-alive comes back, and
    // the host's car numbers and names that came during it are taken.
    void netSyncEndSession();
    void mpSendLeave(bool loggedOff);
    void mpSendChat(const std::string& text);
    // A chat line from the peer: logged, cut as the overlay shows it.
    virtual void chatReceived(const std::string& text);
    int32_t endRequest();
    // The joiner: the host's standings have come and, since then, the
    // running order of every car of the field, so its result is the host's.
    bool resultComplete();

    // Packet handlers (the link's dispatch).
    void netSyncOnNull(const uint8_t* packet);
    void netSyncOnMasterPos(const uint8_t* packet);
    void netSyncOnSlavePos(const uint8_t* packet);
    // The host's position packet for the race tick: the host's own car, the
    // cars around the joiner's and one control entry (54 bytes).
    void netSyncBuildMasterPos(uint8_t* packet);
    // The lat byte of the next keep-alive.
    uint8_t keepAliveLat();

    // The weekend over the link. Once the joiner has asked (its window has
    // taken the circuit), the host tells it the phase its weekend is in and
    // each phase it moves to, once each: the field's car numbers and names,
    // then the phase message. The joiner's weekend follows (phaseReceived)
    // and its field becomes the host's.
    void mpSendPhase(int32_t phase);
    void mpAskPhase();
    virtual void phaseReceived(int32_t phase);
    // The joiner: the host's weather has come (weatherCurrent), for what
    // shows it.
    virtual void conditionsReceived();
    // The two players' names as the login left them, kept for the field.
    void mpKeepPlayerNames();
    // Before a driving session: the players' names back in their slots (a
    // field loaded since has the drivers file's), and on the joiner the
    // host's names and car numbers; the host sends its field again, as
    // its own was loaded for the session.
    void mpTakeField();

private:
    uint8_t raceTickByte();
    void takeLatency(uint8_t sample);
    void alignClock();
    void readMessage(int32_t id);
    // false: a value the event cannot take (logged and dropped).
    bool onRaceEvent(int16_t kind, int32_t value);
    void sendPeerEvents();
    bool sendRaceEvent(int16_t kind, int32_t value);
    void sendStandings();
    void buildControl(uint8_t* entry);
    void applyEntries(const uint8_t* entries);
    void showNotice();
    void onOrderEntry(int32_t slot, int32_t position, int32_t value, int32_t lapsToGo, bool out);
    void applyOrder();
    void takeSample(int32_t slot, uint8_t tick, int32_t distance, int32_t lateral, int32_t heading);
    void predictCar(int32_t slot, uint8_t tick);
    int32_t fieldCount();
    void sendField();
    void sendPhase();
    void onCarNumbers(const std::vector<uint8_t>& numbers);
    void onNames(const std::vector<NameRecord>& records);
    void claimHostNumbers();
    // The host's names into the roster, each changed one greeted.
    void takeHostNames();
    void applyHostField();
    void compareCircuit();

    NetRole role_;
    int32_t peerSlot_;
    int32_t mode_ = 0;
    int32_t endRequest_ = 0;
    bool lostShown_ = false;
    bool ready_[2] = {};
    bool bothReady_ = false;
    bool standingsSent_ = false;
    bool standingsCame_ = false;
    uint64_t orderSeen_ = 0;
    bool masterSeen_ = false, slaveSeen_ = false;
    uint8_t lastMasterTick_ = 0, lastSlaveTick_ = 0;
    uint8_t hostTickRef_ = 0;
    uint8_t echo_ = 0;
    uint8_t lastStanding_ = 255;
    int32_t orderCounter_ = 1; // the next car of the field in turn
    uint64_t queued_ = 0;
    int32_t peerTrouble_ = 0;
    int32_t shownFlag_ = 0; // the host's last flag sent
    bool damageTurn_ = false; // the next control entry in turn is a damage entry
    int32_t sentPitFlag_ = 0;           // the joiner's own pit request, as last sent
    uint32_t sentPenaltyBits_ = 0;      // the joiner car's penalties, as the host last sent them
    int32_t sentNotice_ = -1;           // the joiner car's stay-behind notice, as the host last sent it
    int32_t noticeMirror_ = -1;         // the joiner: the host's notice for its car, -1 none
    int32_t peerVersion_ = 1;
    std::array<int32_t, 40> pitFlag_{}; // the host: the joiner's pit request per slot
    std::array<uint8_t, 40> fresh_{};
    std::array<PredictionRecord, 40> sample_{};
    std::array<PredictionRecord, 40> shown_{};
    std::array<int32_t, 40> order_{}; // the joiner's running order
    int32_t hostPhase_ = -1; // the host's weekend phase, -1 until told
    int32_t sentPhase_ = -1;
    bool asked_ = false; // the joiner has asked for the phases
    bool driving_ = false;   // a driving session runs on this side
    bool fieldCame_ = false; // the host's field came while driving, not yet taken
    NameRecord players_[2];               // the host's and the joiner's, from the login
    std::vector<NameRecord> hostNames_;   // the joiner: the host's field as last sent
    std::vector<uint8_t> hostNumbers_;
    std::array<std::vector<uint8_t>, kArqRingSize> namesWire_; // the names messages on their way
    size_t namesNext_ = 0;
    std::array<uint8_t, kTrackConditionsBytes> joinerCircuit_{}; // the host: the joiner's circuit values
    bool joinerCircuitWaits_ = false;                             // ...not compared yet
};

// Runs one driving session over the link (drive: the race loop's session):
// netSyncStartSession, the race's timer and physics thread as the
// connection's tick source with the link's steps in its tick dispatch,
// netSyncEndSession. drive's result, or 1 when the tick source could not
// start.
int netRaceDrive(NetRace& race, const std::function<int()>& drive);

// Installs the race (and its packet handlers) as the race's link and the
// weather's; nullptr puts single play back.
void netRaceInstall(NetRace* race);
// The installed race, or nullptr.
NetRace* netRace();
