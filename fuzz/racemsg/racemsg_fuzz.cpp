// The race message readers on arbitrary bodies from the other side. The
// first byte picks the reader, the second the session's car count; the rest
// is the message. A body a reader accepts is written back by its writer and
// read again: the second reading must give the same message.
#include "multiplayer/login.h"
#include "multiplayer/racemsg.h"

#include <cstdlib>
#include <tuple>

namespace {

// Takes the check as an argument, so the second read inside it runs in every build; an assert
// would drop that call under NDEBUG. The abort is what the fuzzer records as a finding.
void same(bool equal) {
    if (!equal) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    const uint8_t pick = data[0];
    // Runs from 0 to kMsgMaxCars + 1, so an empty session and one car over the limit are both
    // tried.
    const int32_t cars = data[1] % (kMsgMaxCars + 2);
    const uint8_t* body = data + 2;
    const size_t n = size - 2;
    // The modulus has to match the number of cases: a reader added as case 10 stays unreached
    // until it is raised. A pick of 23 runs case 3.
    switch (pick % 10) {
    case 0: {
        LoginMessage m, again;
        // Case 0 leaves bit 0x10 of pick free to choose the role checked below: 10 checks as
        // Joiner, 20 as Host.
        if (!msgReadLogin(body, n, m)) break;
        (void)checkLogin(pick & 0x10 ? NetRole::Host : NetRole::Joiner, m);
        // With 0 cars even slot 0 would fail this bound, so it is asked only when there are cars.
        if (loginJoinerSlot(m, cars) >= cars && cars > 0) std::abort();
        uint8_t out[kMsgLoginSize];
        msgWriteLogin(m, out);
        same(msgReadLogin(out, sizeof out, again));
        same(std::tie(m.role, m.version, m.raceLength, m.peerSlot, m.driverName, m.shortName) ==
             std::tie(again.role, again.version, again.raceLength, again.peerSlot, again.driverName,
                      again.shortName));
        break;
    }
    case 1: {
        TrackChoiceMessage m, again;
        if (!msgReadTrackChoice(body, n, m)) break;
        uint8_t out[kMsgTrackChoiceSize];
        msgWriteTrackChoice(m, out);
        same(msgReadTrackChoice(out, sizeof out, again) && again.folder == m.folder &&
             again.peerSlot == m.peerSlot && again.carCount == m.carCount);
        break;
    }
    case 2: {
        PhaseMessage m, again;
        if (!msgReadPhase(body, n, m)) break;
        // Measured against the message's own carCount, since this reader is not given the
        // session's.
        for (uint8_t slot : m.order)
            if (slot >= m.carCount) std::abort();
        uint8_t out[kMsgPhaseHostSize];
        const size_t written = msgWritePhase(m, out);
        // The writer returns its length, so only the bytes written go to the second read, and
        // their number must equal the accepted body's.
        same(written == n && msgReadPhase(out, written, again) && again.order == m.order);
        break;
    }
    case 3: {
        RaceEventMessage m, again;
        if (!msgReadRaceEvent(body, n, m)) break;
        uint8_t out[kMsgRaceEventSize];
        msgWriteRaceEvent(m, out);
        same(msgReadRaceEvent(out, sizeof out, again) && again.kind == m.kind && again.value == m.value);
        break;
    }
    case 4: {
        StandingsMessage m, again;
        if (!msgReadStandings(body, n, m)) break;
        uint8_t out[kMsgStandingsSize];
        msgWriteStandings(m, out);
        same(msgReadStandings(out, sizeof out, again) && again.marginMs == m.marginMs);
        break;
    }
    case 5: {
        RaceClockMessage m, again;
        if (!msgReadRaceClock(body, n, m)) break;
        uint8_t out[kMsgRaceClockSize];
        msgWriteRaceClock(m, out);
        same(msgReadRaceClock(out, sizeof out, again) && again.value == m.value);
        break;
    }
    case 6: {
        uint8_t k;
        // k has no value until the reader succeeds, so the order of the two tests matters.
        if (msgReadLeave(body, n, k) && k > 1) std::abort();
        break;
    }
    case 7: {
        std::string text, again;
        if (!msgReadChat(body, n, text)) break;
        const std::vector<uint8_t> out = msgWriteChat(text);
        same(msgReadChat(out.data(), out.size(), again) && again == text);
        break;
    }
    case 8: {
        std::vector<NameRecord> records, again;
        if (!msgReadNames(body, n, cars, records)) break;
        const std::vector<uint8_t> out = msgWriteNames(records);
        // The sizes are settled here first because the loop indexes again by the count of records;
        // a shorter second list would be read past its end.
        same(msgReadNames(out.data(), out.size(), cars, again) && again.size() == records.size());
        for (size_t i = 0; i < records.size(); ++i)
            same(again[i].driverName == records[i].driverName && again[i].shortName == records[i].shortName);
        break;
    }
    case 9: {
        std::vector<uint8_t> numbers, again;
        if (!msgReadCarNumbers(body, n, cars, numbers)) break;
        const std::vector<uint8_t> out = msgWriteCarNumbers(numbers);
        same(msgReadCarNumbers(out.data(), out.size(), cars, again) && again == numbers);
        break;
    }
    }
    return 0;
}
