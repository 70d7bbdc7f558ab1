# The two entry points of the project:
#   make run   installs what is missing, builds and starts the configurator
#              (with a simulated keyboard when no real one is attached)
#   make test  installs what is missing, builds and runs every test
#   make fuzz  runs every fuzz target for FUZZ_SECONDS (300) each, corpus kept
.PHONY: deps build run test fuzz clean

BUILD ?= build/release

deps:
	scripts/install-deps.sh

build: deps
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	      -DQV71T_BUILD_TESTS=OFF -DQV71T_BUILD_BENCH=OFF
	cmake --build $(BUILD)

run: build
	scripts/run.sh $(BUILD)/bin

test: deps
	scripts/test.sh

FUZZ_SECONDS ?= 300
FUZZ_UNIT_TIMEOUT ?= 10

fuzz: deps
	FUZZ_SECONDS=$(FUZZ_SECONDS) FUZZ_UNIT_TIMEOUT=$(FUZZ_UNIT_TIMEOUT) scripts/fuzz.sh

clean:
	rm -rf build
