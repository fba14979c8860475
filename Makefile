# Two commands on a fresh machine: `make run` and `make test`.
BUILD_DIR ?= build
BUILD_TYPE ?= Release
SAMPLE ?= examples/sample-road.zel
ARGS ?= /l $(SAMPLE) /s $(BUILD_DIR)/sample-road-out.zel

# Debian packages the build, the tests and the benchmark need.
PACKAGES := g++ make cmake libexpat1-dev libgtest-dev libgmock-dev libxml2-utils time python3 \
    util-linux
# What `make check` needs beyond them: clang with libFuzzer and the sanitizer runtimes.
CHECK_PACKAGES := clang libclang-rt-dev

# The sanitized build of `make check`: any finding ends the run that made it.
CHECK_DIR ?= build-check
SANITIZE := -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer
CHECK_ENV := ASAN_OPTIONS=detect_leaks=1:detect_stack_use_after_return=1:check_initialization_order=1 \
    UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

.PHONY: all deps check-deps build run test check bench bench-shapes fuzz format clean

all: build

# Installs the packages named in $(1) that are missing, as root; otherwise says how.
define install-missing
@missing=""; \
	for p in $(1); do \
	    dpkg-query -W -f='$${Status}' $$p 2>/dev/null | grep -q "ok installed" || missing="$$missing $$p"; \
	done; \
	if [ -n "$$missing" ]; then \
	    if [ "$$(id -u)" = 0 ]; then \
	        echo "Installing:$$missing"; \
	        apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq $$missing; \
	    else \
	        echo "Missing packages. Run: sudo apt-get install -y$$missing"; exit 1; \
	    fi; \
	fi
endef

deps:
	$(call install-missing,$(PACKAGES))

check-deps:
	$(call install-missing,$(CHECK_PACKAGES))

$(BUILD_DIR)/CMakeCache.txt: | deps
	cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=$(BUILD_TYPE)

build: deps $(BUILD_DIR)/CMakeCache.txt
	cmake --build $(BUILD_DIR) -j$$(nproc)

run: build
	$(BUILD_DIR)/ZelCli $(ARGS)

test: build
	cd $(BUILD_DIR) && ctest --output-on-failure -j$$(nproc)

# The whole test suite built with AddressSanitizer and UndefinedBehaviorSanitizer and run, then
# every fuzz target for a minute from its seeds.
check: deps check-deps
	cmake -S . -B $(CHECK_DIR) -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g" \
	    -DCMAKE_CXX_FLAGS="$(SANITIZE)" -DCMAKE_EXE_LINKER_FLAGS="$(SANITIZE)" \
	    -DCMAKE_SHARED_LINKER_FLAGS="$(SANITIZE)"
	cmake --build $(CHECK_DIR) -j$$(nproc)
	cd $(CHECK_DIR) && $(CHECK_ENV) ctest --output-on-failure -j$$(nproc)
	fuzz/run.sh 60

bench: build
	bench/run.sh $(BUILD_DIR)

bench-shapes: build
	bench/shapes.sh $(BUILD_DIR)

fuzz: deps check-deps
	fuzz/run.sh

format:
	clang-format -i $$(git ls-files '*.cpp' '*.h')

clean:
	rm -rf $(BUILD_DIR) $(CHECK_DIR)
