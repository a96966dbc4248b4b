# The two commands: `make play` and `make test`. Everything else is for developers.
# Each target installs what is missing, configures with CMake and builds with all cores.

JOBS       ?= $(shell nproc 2>/dev/null || echo 2)
WERROR     ?= OFF
GENERATOR  := $(shell command -v ninja >/dev/null 2>&1 && echo Ninja || echo "Unix Makefiles")
FUZZ_SECONDS ?= 20
# An asset pack to take fuzz seeds from (empty: the fuzz build generates its own).
FUZZ_ASSETS ?=
# Monkey play and the long gates (make monkey, make soak).
MONKEY_ACTIONS ?= 20000
SOAK_ACTIONS   ?= 200000
SOAK_SEED      ?= 1
SOAK_SIZE      ?= 216x384
PLAY_ARGS  ?=

# Compiler cache kept inside the clone (CI keeps nothing outside it).
export CCACHE_DIR ?= $(CURDIR)/.cache/ccache
export CCACHE_BASEDIR := $(CURDIR)
export CCACHE_NOHASHDIR := 1

BUILD      := build
ASAN_BUILD := build-asan
TSAN_BUILD := build-tsan
FUZZ_BUILD := build-fuzz

.PHONY: all deps play test bench fuzz asan asan-build tsan monkey soak clean format

all: build

deps:
	@scripts/install-deps

define configure
	@cmake -S . -B $(1) -G "$(GENERATOR)" -DKV_WERROR=$(WERROR) $(2) >/dev/null
endef

build: deps
	$(call configure,$(BUILD),-DCMAKE_BUILD_TYPE=RelWithDebInfo)
	@cmake --build $(BUILD) -j $(JOBS)

play: build
	@mkdir -p out/play
	@$(BUILD)/host/game --assets $(BUILD)/assets --frames out/play $(PLAY_ARGS)

test: build
	@ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS) --timeout 600

bench: build
	@cmake --build $(BUILD) --target run_bench

SAN_ENV := ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

asan-build: deps
	$(call configure,$(ASAN_BUILD),-DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g" -DKV_SANITIZE=address$(,)undefined -DKV_BENCH=OFF)
	@cmake --build $(ASAN_BUILD) -j $(JOBS)

asan: asan-build
	@$(SAN_ENV) ctest --test-dir $(ASAN_BUILD) --output-on-failure -j $(JOBS) --timeout 900

# MONKEY_ACTIONS random actions over every scene under the sanitizers, with a
# fixed seed; the log goes to out/monkey.log, its last lines to the terminal.
monkey: asan-build
	@mkdir -p out
	@echo "monkey: $(MONKEY_ACTIONS) actions, seed $(SOAK_SEED), $(SOAK_SIZE), log in out/monkey.log"
	@$(SAN_ENV) $(ASAN_BUILD)/host/game --headless --size $(SOAK_SIZE) --seed $(SOAK_SEED) \
		--monkey $(MONKEY_ACTIONS) >out/monkey.log 2>&1; status=$$?; tail -n 3 out/monkey.log; exit $$status

# The long gates under the sanitizers: SOAK_ACTIONS monkey actions, then scene
# churn (200 rounds), kills during play (100) and every file of every room missing.
soak: asan-build
	@$(MAKE) --no-print-directory monkey MONKEY_ACTIONS=$(SOAK_ACTIONS)
	@KV_LONG_GATES=1 $(SAN_ENV) ctest --test-dir $(ASAN_BUILD) --output-on-failure --timeout 14400 \
		-R '^(SceneChurn|ProgressKill|MissingAssets)\.'

# TSAN_TESTS narrows the run to a CTest name pattern (CI passes the threaded tests),
# TSAN_TARGETS the build to the test binaries they live in.
TSAN_TESTS ?= .
TSAN_TARGETS ?=
tsan: deps
	$(call configure,$(TSAN_BUILD),-DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g" -DKV_SANITIZE=thread -DKV_BENCH=OFF)
	@cmake --build $(TSAN_BUILD) -j $(JOBS) $(if $(TSAN_TARGETS),--target $(TSAN_TARGETS))
	@TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 \
		ctest --test-dir $(TSAN_BUILD) --output-on-failure -j $(JOBS) --timeout 900 -R '$(TSAN_TESTS)'

fuzz: deps
	$(call configure,$(FUZZ_BUILD),-DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g" -DKV_SANITIZE=address$(,)undefined -DKV_FUZZ=ON -DKV_BENCH=OFF)
	@cmake --build $(FUZZ_BUILD) -j $(JOBS) --target fuzz_all $(if $(FUZZ_ASSETS),,assets)
	@scripts/run-fuzz $(FUZZ_BUILD) $(FUZZ_SECONDS) $(if $(FUZZ_ASSETS),$(FUZZ_ASSETS),$(FUZZ_BUILD)/assets)

format:
	@git ls-files '*.cpp' '*.h' | xargs clang-format -i

clean:
	@rm -rf $(BUILD) $(ASAN_BUILD) $(TSAN_BUILD) $(FUZZ_BUILD) out

, := ,
