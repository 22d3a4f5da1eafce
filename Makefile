# make run   builds zeb and opens the bundled sample log
# make test  builds everything and runs every test
# make bench builds zeb for speed and runs the benchmark (BIG=1: on 12 GiB more)
# make fuzz  runs every fuzz target for longer (FUZZ_SECONDS each)
BUILD ?= build
# The builds' own sub-makes say nothing of the directories they enter, so that
# the tests' summaries stand out.
MAKEFLAGS += --no-print-directory
JOBS ?= $(shell nproc 2>/dev/null || echo 2)

BUILD_PACKAGES = g++ cmake make zlib1g-dev libbz2-dev liblzma-dev libzstd-dev libarchive-dev
# clang and libclang-rt-dev follow the release's default clang, whichever its version;
# the packing tools make the packed logs the tests read.
TEST_PACKAGES = $(BUILD_PACKAGES) pkg-config libgtest-dev libvterm-dev clang libclang-rt-dev groff-base bzip2 xz-utils zstd ncompress
# The second build of the tests: clang with AddressSanitizer, UndefinedBehaviorSanitizer
# and the fuzz targets, each fuzzed for a few seconds as a test of its own.
SANITIZE_BUILD ?= build-sanitize

.PHONY: run test bench fuzz

run:
	@tools/install-deps $(BUILD_PACKAGES)
	cmake -S . -B $(BUILD) >/dev/null
	cmake --build $(BUILD) -j $(JOBS)
	$(BUILD)/zeb examples/sample.log

test:
	@tools/install-deps $(TEST_PACKAGES)
	cmake -S . -B $(BUILD) -DZEB_TESTS=ON -DZEB_WERROR=ON >/dev/null
	cmake --build $(BUILD) -j $(JOBS)
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)
	CXX=clang++ cmake -S . -B $(SANITIZE_BUILD) -DZEB_TESTS=ON -DZEB_WERROR=ON -DZEB_SANITIZE=ON -DZEB_FUZZ=ON >/dev/null
	cmake --build $(SANITIZE_BUILD) -j $(JOBS)
	ctest --test-dir $(SANITIZE_BUILD) --output-on-failure -j $(JOBS)

# Its own Release build, so that the figures are never of a debug build; the logs
# stay in $(BENCH_BUILD)/bench-data for the next run. The packing tools pack the
# main log and are timed beside zeb; BENCH_REFERENCE names another build of zeb
# to run beside this one. BIG=1 measures two logs beyond the standard layout too,
# of 4 and 8 GiB: they take 12 GiB more of the disk, and as much of the memory
# to be timed from the page cache.
BENCH_BUILD ?= build-release
BENCH_PACKAGES = $(BUILD_PACKAGES) bzip2 xz-utils zstd
BENCH_REFERENCE ?=
BIG ?=

bench:
	@tools/install-deps $(BENCH_PACKAGES)
	cmake -S . -B $(BENCH_BUILD) -DCMAKE_BUILD_TYPE=Release >/dev/null
	cmake --build $(BENCH_BUILD) -j $(JOBS) --target zeb_bench
	$(BENCH_BUILD)/bench/zeb_bench $(if $(filter 1,$(BIG)),--big) $(if $(BENCH_REFERENCE),--reference $(BENCH_REFERENCE)) $(BENCH_BUILD)/bench-data

# Every fuzz target for FUZZ_SECONDS each, on its corpus, in the sanitizer build.
FUZZ_SECONDS ?= 300

fuzz:
	@tools/install-deps $(TEST_PACKAGES)
	CXX=clang++ cmake -S . -B $(SANITIZE_BUILD) -DZEB_TESTS=ON -DZEB_WERROR=ON -DZEB_SANITIZE=ON -DZEB_FUZZ=ON >/dev/null
	cmake --build $(SANITIZE_BUILD) -j $(JOBS) --target fuzz_targets
	fuzz/run-all $(SANITIZE_BUILD)/fuzz $(FUZZ_SECONDS)
