# make test  - set up the machine, build everything and run every test
# make run   - set up, build, generate the sample data and start the game
# make asan / make tsan - the same tests under the sanitizers (CI runs both)

BUILD    ?= build
JOBS     ?= $(shell nproc)
CMAKE_ARGS ?=
TEST_ENV := QT_QPA_PLATFORM=offscreen SDL_AUDIODRIVER=dummy SDL_VIDEODRIVER=dummy

.PHONY: all setup configure build test run asan tsan clean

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

clean:
	rm -rf build build-asan build-tsan
