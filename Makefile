# make run   builds zeb and opens the bundled sample log
# make test  builds everything and runs every test
BUILD ?= build
JOBS ?= $(shell nproc 2>/dev/null || echo 2)

BUILD_PACKAGES = g++ cmake make pkg-config
TEST_PACKAGES = $(BUILD_PACKAGES) libgtest-dev libvterm-dev

.PHONY: run test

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
