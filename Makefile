# make run   builds zeb and opens the bundled sample log
# make test  builds everything and runs every test
# make bench builds zeb for speed and runs the benchmark
BUILD ?= build
JOBS ?= $(shell nproc 2>/dev/null || echo 2)

BUILD_PACKAGES = g++ cmake make pkg-config
TEST_PACKAGES = $(BUILD_PACKAGES) libgtest-dev libvterm-dev

.PHONY: run test bench

run:
	@tools/install-deps $(BUILD_PACKAGES)
	cmake -S . -B $(BUILD) >/dev/null
	cmake --build $(BUILD) -j $(JOBS)
	$(BUILD)/zeb examples/sample.log

test:
	@tools/install-deps $(TEST_PACKAGES)
	cmake -S . -B $(BUILD) -DZEB_TESTS=ON >/dev/null
	cmake --build $(BUILD) -j $(JOBS)
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

# Its own Release build, so that the figures are never of a debug build; the logs
# stay in $(BENCH_BUILD)/bench-data for the next run.
BENCH_BUILD ?= build-release

bench:
	@tools/install-deps $(BUILD_PACKAGES)
	cmake -S . -B $(BENCH_BUILD) -DCMAKE_BUILD_TYPE=Release >/dev/null
	cmake --build $(BENCH_BUILD) -j $(JOBS) --target zeb_bench
	$(BENCH_BUILD)/bench/zeb_bench $(BENCH_BUILD)/bench-data
