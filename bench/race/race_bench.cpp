// A whole headless race as a user runs it: racesim on the generated OVAL with
// 33 computer cars over 20 laps, as a program of its own. Reports the race
// seconds and car-seconds raced per wall second, and the program's user and
// system time per run (a loaded machine stretches the wall time, not these).
#include <benchmark/benchmark.h>

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "tools/mkdata/circuits_testing.h"
#include "tools/mkdata/mkdata.h"

// Generates the sample data once in a temporary folder, then starts the simulator as a child
// process in each iteration. The child's output comes back through a pipe and yields the race
// clock, while its processor times come from the wait call. The totals over all iterations become
// the reported counters, and the folder is removed at the end, also after a failed run.
extern char** environ;

namespace {

constexpr int kCars = 33;

struct RaceRun {
    double raceSeconds = 0;
    double userSeconds = 0;
    double systemSeconds = 0;
};

double seconds(const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6; }

// Runs racesim once; false with the reason when it did not race.
bool runRace(const std::string& home, RaceRun* run, std::string* why) {
    int pipeFds[2];
    if (pipe(pipeFds) != 0) {
        *why = "no pipe";
        return false;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child's standard output becomes the pipe's write end; both original descriptors are then
    // closed there, as the copy is enough.
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
    posix_spawn_file_actions_addclose(&actions, pipeFds[1]);
    const std::string cars = std::to_string(kCars);
    const char* const argv[] = {TORVA_RACESIM, "--home", home.c_str(), "--track", "OVAL",
                                "--cars",      cars.c_str(), "--laps", "20", nullptr};
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, TORVA_RACESIM, &actions, nullptr, const_cast<char* const*>(argv), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent has to drop its own write end, or the read loop below would never see end of
    // file.
    close(pipeFds[1]);
    std::string text;
    char buffer[4096];
    // Reading to the end comes before waiting: a child blocked on a full pipe could not exit.
    for (ssize_t n; (n = read(pipeFds[0], buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<size_t>(n));
    close(pipeFds[0]);
    // Checked only now so that a failed start also releases both pipe ends.
    if (spawned != 0) {
        *why = "racesim cannot be started";
        return false;
    }
    int status = 0;
    rusage usage{};
    // wait4 reports the usage of this child, not a sum over earlier runs. A child ended by a
    // signal counts as failed too.
    if (wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        *why = "racesim failed";
        return false;
    }
    int clockMs = 0;
    // The match begins at the first character of the output, so the clock must be printed first:
    // "race clock: 90500 ms" gives 90.5 seconds.
    if (std::sscanf(text.c_str(), "race clock: %d ms", &clockMs) != 1) {
        *why = "racesim printed no race clock";
        return false;
    }
    run->raceSeconds = clockMs / 1000.0;
    run->userSeconds = seconds(usage.ru_utime);
    run->systemSeconds = seconds(usage.ru_stime);
    return true;
}

void BM_RacesimOval33Cars20Laps(benchmark::State& state) {
    char pattern[] = "/tmp/torva-bench-race-XXXXXX";
    if (!::mkdtemp(pattern)) {
        state.SkipWithError("no temporary folder");
        return;
    }
    const std::string home = pattern;
    std::FILE* sink = std::tmpfile();
    const int made = mkdataRun(mkdataSamplePaths(home), sink);
    std::fclose(sink);
    // No return here: the error makes the loop below run no iterations, and the folder is still
    // removed.
    if (made != 0) state.SkipWithError("mkdata failed");
    RaceRun total;
    for (auto _ : state) {
        RaceRun run;
        std::string why;
        if (!runRace(home, &run, &why)) {
            state.SkipWithError(why.c_str());
            // SkipWithError does not leave a range-for loop by itself.
            break;
        }
        total.raceSeconds += run.raceSeconds;
        total.userSeconds += run.userSeconds;
        total.systemSeconds += run.systemSeconds;
    }
    std::filesystem::remove_all(home);
    using benchmark::Counter;
    // A rate divides the total by the elapsed wall time: five races of 900 s in 10 s give 450, and
    // 14850 car-seconds for 33 cars.
    state.counters["race_s_per_wall_s"] = Counter(total.raceSeconds, Counter::kIsRate);
    state.counters["car_s_per_wall_s"] = Counter(total.raceSeconds * kCars, Counter::kIsRate);
    state.counters["user_s"] = Counter(total.userSeconds, Counter::kAvgIterations);
    state.counters["sys_s"] = Counter(total.systemSeconds, Counter::kAvgIterations);
}
// The work happens in another process, so this process's own CPU time would say little; real time
// is measured instead.
BENCHMARK(BM_RacesimOval33Cars20Laps)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
