// The race over the link, in process: a race message's round trip between
// two acknowledged channels (blocks one way, acknowledgements back, the
// message read), one prediction step of a field of remote cars, a host
// position packet's seven entries written and read back, and the position
// sync of a field of 40 on a small oval: the host's packet built from the
// field and applied by the joiner.
#include "multiplayer/arq.h"
#include "multiplayer/link.h"
#include "multiplayer/netrace.h"
#include "multiplayer/netrace_testing.h"
#include "multiplayer/packets.h"
#include "multiplayer/posentry.h"
#include "multiplayer/predict.h"
#include "multiplayer/racemsg.h"
#include "sim/car.h"
#include "sim/raceloop.h"
#include "sim/trackfixture_testing.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <mutex>
#include <vector>

namespace {

constexpr int kRemoteCars = 39;

void BM_RaceMessageRoundTrip(benchmark::State& state) {
    ArqChannel a, b;
    a.reset();
    b.reset();
    uint8_t event[kMsgRaceEventSize];
    msgWriteRaceEvent({32, 0}, event);
    uint8_t p[kArqMaxMessage];
    uint8_t got[kArqMaxMessage];
    uint8_t tick = 0;
    for (auto _ : state) {
        a.sendMessage(event, MSG_RACE_EVENT, int32_t(sizeof event), true);
        while (a.inFlight()) {
            if (a.sendBlock(tick++, 1, p) != 0) b.onData(p);
            while (b.sendAck(p) != 0) a.onAck(p);
        }
        benchmark::DoNotOptimize(b.readMessage(MSG_RACE_EVENT, got, int32_t(sizeof got)));
    }
    a.shutdown();
    b.shutdown();
    state.SetItemsProcessed(state.iterations());
}

// Each car's samples every 4 ticks along its own line; a step carries all
// of them forward and blends them into their shown records.
void BM_PredictionStep(benchmark::State& state) {
    std::vector<PredictionRecord> samples(kRemoteCars), shown(kRemoteCars);
    uint8_t tick = 0;
    int32_t step = 0;
    for (auto _ : state) {
        tick = uint8_t(tick + 2);
        ++step;
        for (int car = 0; car < kRemoteCars; ++car) {
            if (tick % 4 == 0)
                predTakeSample(samples[size_t(car)], tick, step * 9000 + car * 1000, car * 50000 + step * 40, 0);
            PredictedState target;
            if (predExtrapolate(samples[size_t(car)], tick, target))
                benchmark::DoNotOptimize(predApply(shown[size_t(car)], tick, target, false));
        }
    }
    state.SetItemsProcessed(state.iterations() * kRemoteCars);
}

void BM_PositionPacketEntries(benchmark::State& state) {
    uint8_t packet[kPosEntriesPerPacket * kPosEntrySize];
    int32_t distance = 0;
    for (auto _ : state) {
        distance += 7000;
        for (int i = 0; i < kPosEntriesPerPacket - 1; ++i)
            posWritePosition(packet + i * kPosEntrySize, {i + 1, distance + i * 40000, i * 3000, i << 24}, true);
        posWriteOrder(packet + (kPosEntriesPerPacket - 1) * kPosEntrySize, {3, 2, distance, 10, false});
        for (int i = 0; i < kPosEntriesPerPacket; ++i)
            benchmark::DoNotOptimize(posReadEntry(packet + i * kPosEntrySize));
    }
    state.SetItemsProcessed(state.iterations());
}

class QuietRace : public NetRace {
public:
    using NetRace::NetRace;
    void chatLogLine(const char*) override {}
};

// 40 cars 60000 apart round the oval, the host's car in slot 1 and the
// joiner's in slot 20. Each iteration is one world step: the host builds
// its packet for the tick, the joiner applies it (positions to the
// predictor, the control entry to its running order or damage).
void BM_PositionSyncFortyCars(benchmark::State& state) {
    trackInstallGeometry(fixture::oval());
    carResetModule();
    CarSessionSetup& s = carSessionSetup();
    s.carCount = 40;
    s.playerSlot = 1;
    s.sessionType = kSessionRace;
    raceInitCars();
    netRaceRoadInSlotOrder(60000);
    {
        std::scoped_lock lock(linkMutex());
        linkState().raceRunning = true;
    }
    QuietRace host(NetRole::Host, 20), joiner(NetRole::Joiner, 20);
    uint8_t packet[kPktMaxSize] = {};
    uint8_t tick = 1;
    for (auto _ : state) {
        for (int32_t slot = 1; slot < 40; ++slot) raceCar(slot)->distance += 9000;
        raceLoopSetTickCounter(tick);
        raceRoots().player = raceCar(1);
        host.netSyncBuildMasterPos(packet);
        raceRoots().player = raceCar(20);
        joiner.netSyncOnMasterPos(packet);
        benchmark::DoNotOptimize(packet);
        tick = uint8_t(tick + 2);
    }
    state.SetItemsProcessed(state.iterations());
    carResetModule();
    trackFreeGeometry();
}

} // namespace

BENCHMARK(BM_RaceMessageRoundTrip);
BENCHMARK(BM_PredictionStep);
BENCHMARK(BM_PositionPacketEntries);
BENCHMARK(BM_PositionSyncFortyCars);
