# The two commands of the quick start:
#   make run    builds the program and starts it in a demo folder
#   make test   builds everything with AddressSanitizer and UndefinedBehaviorSanitizer and runs every test
# and the others: make lint, make bench, make fuzz, make tsan, make format, make clean.
JOBS ?= $(shell nproc)

.PHONY: run test build deps deps-run clean bench fuzz tsan format lint

deps:
	@tools/deps.sh

deps-run:
	@tools/deps.sh --run

build: deps-run
	cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVORLANE_TESTS=OFF >/dev/null
	cmake --build build -j $(JOBS) --target vorlane

run: build
	@tools/demo.sh build/vorlane

test:
	@tools/deps.sh --fuzz
	cmake -S . -B build-test -DCMAKE_BUILD_TYPE=Debug -DVORLANE_SANITIZE=ON -DVORLANE_WERROR=ON >/dev/null
	cmake --build build-test -j $(JOBS)
	@JOBS=$(JOBS) tools/fuzz.sh
	cd build-test && ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	  ctest --output-on-failure -j $(JOBS) --timeout 300

bench: deps
	cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DVORLANE_BENCH=ON -DVORLANE_TESTS=OFF >/dev/null
	cmake --build build-bench -j $(JOBS)
	@tools/bench.sh build-bench

# The console, serial and transfer tests (the threads: one service thread per
# port, the signal thread) under ThreadSanitizer. Every report fails, also
# one from a child process (kept in build-tsan/tsan-report.*).
TSAN_LAYERS = console serial transfer
tsan: deps
	cmake -S . -B build-tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVORLANE_TSAN=ON -DVORLANE_WERROR=ON >/dev/null
	cmake --build build-tsan -j $(JOBS) --target $(addprefix test_,$(TSAN_LAYERS))
	rm -f build-tsan/tsan-report.*
	cd build-tsan && TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1:log_path=$(CURDIR)/build-tsan/tsan-report \
	  ctest --output-on-failure -j $(JOBS) --timeout 300 -L '^($(subst $() ,|,$(TSAN_LAYERS)))$$' \
	  || { cat tsan-report.* 2>/dev/null; exit 1; }
	@if ls build-tsan/tsan-report.* >/dev/null 2>&1; then cat build-tsan/tsan-report.*; exit 1; fi

# Formats every C and C++ source of the tree in place with .clang-format.
format:
	@git ls-files --cached --others --exclude-standard '*.cpp' '*.h' '*.c' | xargs clang-format -i

# Checks the tree without changing it: clang-format on every C and C++ file,
# clang-tidy (.clang-tidy) on every source, shellcheck on every shell script.
lint:
	@tools/deps.sh --lint
	@JOBS=$(JOBS) tools/lint.sh

clean:
	rm -rf build build-test build-bench build-fuzz build-tsan build-lint

fuzz:
	@tools/deps.sh --fuzz
	@JOBS=$(JOBS) tools/fuzz.sh
