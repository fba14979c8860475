# Two commands on a fresh machine: `make run` and `make test`.
BUILD_DIR ?= build
BUILD_TYPE ?= Release
SAMPLE ?= examples/sample-road.zel
ARGS ?= /l $(SAMPLE) /s $(BUILD_DIR)/sample-road-out.zel

# Debian packages the build, the tests and the benchmark need.
PACKAGES := g++ make cmake libexpat1-dev libgtest-dev libgmock-dev libxml2-utils time python3

.PHONY: all deps build run test bench fuzz format clean

all: build

deps:
	@missing=""; \
	for p in $(PACKAGES); do \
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

$(BUILD_DIR)/CMakeCache.txt: | deps
	cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=$(BUILD_TYPE)

build: deps $(BUILD_DIR)/CMakeCache.txt
	cmake --build $(BUILD_DIR) -j$$(nproc)

run: build
	$(BUILD_DIR)/ZelCli $(ARGS)

test: build
	cd $(BUILD_DIR) && ctest --output-on-failure -j$$(nproc)

bench: build
	bench/run.sh $(BUILD_DIR)

fuzz: deps
	fuzz/run.sh

format:
	clang-format -i $$(git ls-files '*.cpp' '*.h')

clean:
	rm -rf $(BUILD_DIR)
