# The two commands of the quick start:
#   make run    builds the program and starts it in a demo folder
#   make test   builds everything with AddressSanitizer and UndefinedBehaviorSanitizer and runs every test
JOBS ?= $(shell nproc)

.PHONY: run test build deps clean bench fuzz

deps:
	@tools/deps.sh

build: deps
	cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
	cmake --build build -j $(JOBS) --target vorlane

run: build
	@tools/demo.sh build/vorlane

test:
	@tools/deps.sh --fuzz
	cmake -S . -B build-test -DCMAKE_BUILD_TYPE=Debug -DVORLANE_SANITIZE=ON -DVORLANE_WERROR=ON >/dev/null
	cmake --build build-test -j $(JOBS)
	@tools/fuzz.sh
	cd build-test && ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	  ctest --output-on-failure -j $(JOBS) --timeout 300

bench: deps
	cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DVORLANE_BENCH=ON -DVORLANE_TESTS=OFF >/dev/null
	cmake --build build-bench -j $(JOBS)
	@tools/bench.sh build-bench

clean:
	rm -rf build build-test build-bench

fuzz:
	@tools/deps.sh --fuzz
	@tools/fuzz.sh
