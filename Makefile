# make test  - set up the machine, build everything and run every test
# make run   - set up, build, generate the sample data and start the game (without a
#              display: a race weekend of computer drivers, printed)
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

# cmake's output is kept in <build>/configure.log and shown when configuring fails.
CONFIGURE = mkdir -p $(1) && cmake -S . -B $(1) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo $(2) \
  >$(1)/configure.log 2>&1 || { cat $(1)/configure.log; exit 1; }

configure: setup
	@$(call CONFIGURE,$(BUILD),$(CMAKE_ARGS))

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

test: build
	@cd $(BUILD) && $(TEST_ENV) ctest -j $(JOBS) --output-on-failure $(CTEST_ARGS)

run: build
	@if [ -z "$$DISPLAY$$WAYLAND_DISPLAY" ]; then \
	  echo "No display: a race weekend of computer drivers at LAKEVIEW."; \
	  $(BUILD)/bin/racesim --home $(BUILD)/data --track LAKEVIEW --cars 20 --weekend; \
	else $(BUILD)/bin/torva --home $(BUILD)/data; fi

asan:
	@$(MAKE) --no-print-directory test BUILD=build-asan \
	  CMAKE_ARGS="-DTORVA_SANITIZE=address,undefined -DTORVA_BENCH=OFF $(CMAKE_ARGS)"

tsan:
	@$(MAKE) --no-print-directory test BUILD=build-tsan CTEST_ARGS="-L threads" \
	  TEST_ENV="$(TEST_ENV) TSAN_OPTIONS=suppressions=$(CURDIR)/scripts/tsan.supp" \
	  CMAKE_ARGS="-DTORVA_SANITIZE=thread -DTORVA_BENCH=OFF $(CMAKE_ARGS)"

fuzz: setup
	@$(call CONFIGURE,build-fuzz,-DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
	  -DTORVA_FUZZ=ON -DTORVA_BENCH=OFF $(CMAKE_ARGS))
	@cmake --build build-fuzz -j $(JOBS) --target fuzzers
	@scripts/fuzz build-fuzz $(FUZZ_TIME)

clean:
	rm -rf build build-asan build-tsan build-fuzz
