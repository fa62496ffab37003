# make test  - set up the machine, build everything and run every test
# make run   - set up, build, generate the sample data and start the game
# make asan / make tsan - the same tests under the sanitizers (CI runs both)
# make fuzz  - build the libFuzzer targets with clang and run each for FUZZ_TIME seconds

BUILD    ?= build
JOBS     ?= $(shell nproc)
CMAKE_ARGS ?=
FUZZ_TIME ?= 20
TEST_ENV := QT_QPA_PLATFORM=offscreen SDL_AUDIODRIVER=dummy SDL_VIDEODRIVER=dummy

.PHONY: all setup configure build test run asan tsan fuzz clean

all: build

setup:
	@scripts/setup

configure: setup
	@cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_ARGS) >/dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

test: build
	@cd $(BUILD) && $(TEST_ENV) ctest -j $(JOBS) --output-on-failure $(CTEST_ARGS)

run: build
	@if [ -d $(BUILD)/data ]; then $(BUILD)/bin/torva --home $(BUILD)/data; else $(BUILD)/bin/torva; fi

asan:
	@$(MAKE) --no-print-directory test BUILD=build-asan \
	  CMAKE_ARGS="-DTORVA_SANITIZE=address,undefined -DTORVA_BENCH=OFF $(CMAKE_ARGS)"

tsan:
	@$(MAKE) --no-print-directory test BUILD=build-tsan CTEST_ARGS="-L threads" \
	  CMAKE_ARGS="-DTORVA_SANITIZE=thread -DTORVA_BENCH=OFF $(CMAKE_ARGS)"

fuzz: setup
	@cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
	  -DTORVA_FUZZ=ON -DTORVA_BENCH=OFF $(CMAKE_ARGS) >/dev/null
	@cmake --build build-fuzz -j $(JOBS) --target fuzzers
	@scripts/fuzz build-fuzz $(FUZZ_TIME)

clean:
	rm -rf build build-asan build-tsan build-fuzz
