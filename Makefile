# Two set-up commands for a fresh Debian 12 machine: `make run` and `make test`.
BUILD ?= build
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=
# Arguments for the program, e.g. `make run ARGS=/path/to/list.csv`.
ARGS ?=

# The build with the sanitizers: its own folder, so that it never mixes with the other.
SANITIZE_BUILD ?= build-sanitize

.PHONY: all deps configure build run test sanitize bench package format clean

all: build

deps:
	@scripts/install-deps

configure: deps
	@cmake -S . -B $(BUILD) -G Ninja $(CMAKE_FLAGS) >/dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

# The build folder is the program folder: Taborin.ini, data.mdb and Porocila live beside the program.
run: build
	$(BUILD)/Taborin $(ARGS)

test: build
	@scripts/run-tests $(BUILD)

# A Debug build with AddressSanitizer and UndefinedBehaviorSanitizer, then the whole suite under
# it. Tests that preload a library of their own into a program need the order check off.
sanitize: deps
	@cmake -S . -B $(SANITIZE_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTABORIN_SANITIZE=ON \
		-DTABORIN_BENCH=OFF $(CMAKE_FLAGS) >/dev/null
	@cmake --build $(SANITIZE_BUILD) -j $(JOBS)
	@ASAN_OPTIONS=detect_stack_use_after_return=1:check_initialization_order=1:strict_init_order=1:verify_asan_link_order=0 \
		UBSAN_OPTIONS=print_stacktrace=1 \
		scripts/run-tests $(SANITIZE_BUILD)

bench: build
	$(BUILD)/bench/taborin-bench
	$(BUILD)/bench/taborin-bench-porocila
	$(BUILD)/bench/taborin-bench-skupina
	QT_QPA_PLATFORM=offscreen $(BUILD)/bench/taborin-bench-mreza
	QT_QPA_PLATFORM=offscreen $(BUILD)/bench/taborin-bench-okna
	bench/prehod.sh $(BUILD)

# The Debian package (dpkg-buildpackage, debian/), written into the build folder.
package: deps
	@JOBS=$(JOBS) packaging/build-deb $(BUILD)

format:
	@git ls-files '*.cpp' '*.h' | xargs -r clang-format -i

# Removes the build folder only when it is one that CMake made.
clean:
	@dir='$(BUILD)'; if [ -f "$${dir:?}/CMakeCache.txt" ]; then rm -rf -- "$${dir:?}"; \
	else echo "$$dir is not a build folder; nothing removed." >&2; fi
