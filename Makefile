# Two commands: `make run` builds and starts the client, `make test` builds and runs every test.
BUILD_DIR ?= build
JOBS ?= $(shell nproc)

.PHONY: all deps configure build build-plain run serve test package test-sanitize fuzz clean

all: build

deps:
	@bash scripts/install-deps

$(BUILD_DIR)/build.ninja: | deps
	cmake -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo

configure: deps $(BUILD_DIR)/build.ninja

build: configure
	cmake --build $(BUILD_DIR) -j $(JOBS)

run: build
	@bash scripts/run-client $(BUILD_DIR)

# The backend for several clients: rilo-server on loopback, its store in the build folder.
serve: build
	@bash scripts/serve $(BUILD_DIR)

test: build
	cd $(BUILD_DIR) && ctest --output-on-failure -j $(JOBS) --timeout 300

# The Debian packages rilo-client, rilo-server and rilo-janus, into $(PACKAGE_DIR)/packages/: a
# release build of what they ship alone (no tests, benchmarks or development tools), with only
# the build's Debian packages installed. Packages of earlier builds (another version) are removed
# first, so that the folder holds one of each.
PACKAGE_DIR ?= build-package
package:
	@bash scripts/install-deps --build
	cmake -S . -B $(PACKAGE_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Release -DRILO_TESTS=OFF
	rm -rf $(PACKAGE_DIR)/packages
	cmake --build $(PACKAGE_DIR) -j $(JOBS) --target package

# Manual: every file compiled on its own, without unity batches or precompiled headers, in its own
# folder (not part of `make test`): shows a file that misses an include the batches hide.
build-plain: deps
	cmake -S . -B $(BUILD_DIR)-plain -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DRILO_UNITY=OFF -DRILO_PCH=OFF
	cmake --build $(BUILD_DIR)-plain -j $(JOBS) -- -k 0

# The suite built with clang's AddressSanitizer and UndefinedBehaviorSanitizer, in its own folder
# (not part of `make test`).
test-sanitize: deps
	@JOBS=$(JOBS) bash scripts/test-sanitize $(BUILD_DIR)-sanitize

# Manual: fuzz every target (or FUZZ_TARGETS="records ...") with clang, FUZZ_SECONDS each, FUZZ_PARALLEL
# of them at once.
fuzz: deps
	@JOBS=$(JOBS) bash tools/fuzz/run-fuzz $(FUZZ_TARGETS)

clean:
	rm -rf $(BUILD_DIR)
