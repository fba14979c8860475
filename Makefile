# Two commands on a fresh machine: `make run` and `make test`; `make windows` and
# `make test-windows` build and test the Windows program.
BUILD_DIR ?= build
WINDOWS_BUILD_DIR ?= build-windows
PREFIX ?= /usr/local
BUILD_TYPE ?= Release
SAMPLE ?= examples/sample-road.zel
ARGS ?= /l $(SAMPLE) /s $(BUILD_DIR)/sample-road-out.zel

# Debian packages the build, the tests and the benchmark need.
PACKAGES := g++ make cmake libexpat1-dev libgtest-dev libgmock-dev libxml2-utils python3 \
    util-linux man-db libpng-dev
# What `make test` adds: a browser that renders zel's drawings, and fonts for their texts.
TEST_PACKAGES := chromium fonts-dejavu-core
# What `make check` needs beyond them: clang with libFuzzer and the sanitizer runtimes.
CHECK_PACKAGES := clang libclang-rt-dev
# What the Windows build adds: the cross compiler, Wine to run the tests, and what it takes to
# fetch and build expat from Debian's source package (and GoogleTest from Debian's sources).
WINDOWS_PACKAGES := make cmake g++-mingw-w64-x86-64-posix wine wine64 dpkg-dev autoconf automake \
    libtool googletest zip unzip

# The sanitized builds of `make check`: any finding ends the run that made it.
CHECK_DIR ?= build-check
SANITIZE := -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer
CHECK_ENV := ASAN_OPTIONS=detect_leaks=1:detect_stack_use_after_return=1:check_initialization_order=1 \
    UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
TSAN_DIR ?= build-tsan
TSAN := -fsanitize=thread -fno-omit-frame-pointer
TSAN_ENV := TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1

.PHONY: all deps test-deps check-deps windows-deps build run test check install windows \
    test-windows windows-package bench bench-shapes fuzz format clean report-picture

all: build

# The locks of apt and dpkg, and how many seconds to wait for another run that holds one.
APT_LOCKS := /var/lib/dpkg/lock-frontend /var/lib/dpkg/lock /var/lib/apt/lists/lock \
    /var/cache/apt/archives/lock
APT_LOCK_WAIT := 300

# Installs the packages named in $(1) that are missing, as root; otherwise says how. Another apt
# or dpkg run is waited for: apt itself fails at once on the lists' lock.
define install-missing
@missing=""; \
	for p in $(1); do \
	    dpkg-query -W -f='$${Status}' $$p 2>/dev/null | grep -q "ok installed" || missing="$$missing $$p"; \
	done; \
	if [ -n "$$missing" ]; then \
	    if [ "$$(id -u)" = 0 ]; then \
	        echo "Installing:$$missing"; \
	        for second in $$(seq $(APT_LOCK_WAIT)); do \
	            lslocks -n -o PATH | grep -qFx $(APT_LOCKS:%=-e %) || break; \
	            [ $$second = 1 ] && echo "Another apt or dpkg run holds the package lock;" \
	                "waiting for it (at most $$(($(APT_LOCK_WAIT) / 60)) minutes)..."; \
	            sleep 1; \
	        done; \
	        apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq \
	            -o DPkg::Lock::Timeout=$(APT_LOCK_WAIT) $$missing; \
	    else \
	        echo "Missing packages. Run: sudo apt-get install -y$$missing"; exit 1; \
	    fi; \
	fi
endef

# Builds the suite in folder $(1) with the sanitizer flags $(2) and runs it with the settings $(3)
# and the further ctest options $(4).
define sanitized-suite
cmake -S . -B $(1) -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g" \
    -DCMAKE_CXX_FLAGS="$(2)" -DCMAKE_EXE_LINKER_FLAGS="$(2)" -DCMAKE_SHARED_LINKER_FLAGS="$(2)"
cmake --build $(1) -j$$(nproc)
cd $(1) && $(3) ctest --output-on-failure -j$$(nproc) $(4)
endef

deps:
	$(call install-missing,$(PACKAGES))

test-deps:
	$(call install-missing,$(TEST_PACKAGES))

check-deps:
	$(call install-missing,$(CHECK_PACKAGES))

windows-deps:
	$(call install-missing,$(WINDOWS_PACKAGES))

$(BUILD_DIR)/CMakeCache.txt: | deps
	cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=$(BUILD_TYPE)

build: deps $(BUILD_DIR)/CMakeCache.txt
	cmake --build $(BUILD_DIR) -j$$(nproc)

# Only what the run needs; `make test` builds the rest.
run: deps $(BUILD_DIR)/CMakeCache.txt
	cmake --build $(BUILD_DIR) --target ZelCli zel -j$$(nproc)
	$(BUILD_DIR)/ZelCli $(ARGS)

test: build test-deps
	cd $(BUILD_DIR) && ctest --output-on-failure -j$$(nproc)

# The picture of the bypass sample's report that the README shows, rendered by chromium.
REPORT_PICTURE := examples/nordheim-bypass-report.png
CHROMIUM_FLAGS := --headless --no-sandbox --disable-gpu --disable-quic --no-first-run \
    --disable-background-networking --disable-component-update --disable-sync \
    --force-device-scale-factor=1 --hide-scrollbars
report-picture: build test-deps
	$(BUILD_DIR)/zel report examples/nordheim-bypass.zel -o $(BUILD_DIR)/nordheim-bypass.html
	rm -rf $(BUILD_DIR)/chromium-profile
	HOME=$(abspath $(BUILD_DIR)) chromium $(CHROMIUM_FLAGS) \
	    --user-data-dir=$(abspath $(BUILD_DIR))/chromium-profile --window-size=1000,2720 \
	    --screenshot=$(abspath $(REPORT_PICTURE)) file://$(abspath $(BUILD_DIR))/nordheim-bypass.html

# The whole test suite, the command-line tests included, built with AddressSanitizer and
# UndefinedBehaviorSanitizer and run, then built with ThreadSanitizer and run (but the rerun as
# another user: permissions are no matter of threads), then every fuzz target for a minute from
# its seeds.
check: deps test-deps check-deps
	$(call sanitized-suite,$(CHECK_DIR),$(SANITIZE),$(CHECK_ENV))
	$(call sanitized-suite,$(TSAN_DIR),$(TSAN),$(TSAN_ENV),-E UnprivilegedRerun)
	fuzz/run.sh 60

install: build
	cmake --install $(BUILD_DIR) --prefix $(PREFIX)

windows: windows-deps
	windows/build-expat.sh $(WINDOWS_BUILD_DIR)
	cmake -S . -B $(WINDOWS_BUILD_DIR) -DCMAKE_TOOLCHAIN_FILE=windows/mingw-w64.cmake \
	    -DCMAKE_BUILD_TYPE=Release -DEXPAT_INCLUDE_DIR=$(abspath $(WINDOWS_BUILD_DIR))/expat/include \
	    -DEXPAT_LIBRARY=$(abspath $(WINDOWS_BUILD_DIR))/expat/lib/libexpat.a
	cmake --build $(WINDOWS_BUILD_DIR) -j$$(nproc)

test-windows: windows
	windows/test-windows.sh $(WINDOWS_BUILD_DIR)

# The zip a Windows user unpacks: the programs, the stand-in host (its COM DLL and control
# command), the sample roads, how to set them up and the licence, the texts with Windows line
# ends. The version is the one project() in CMakeLists.txt gives.
WINDOWS_PACKAGE_FILES := ZelCli.exe zel.exe quarvel-standin.dll quarvel-standin.exe
ZEL_VERSION = $(shell sed -n 's/^project.ZelCli VERSION \([0-9.]*\) .*/\1/p' CMakeLists.txt)
WINDOWS_PACKAGE = $(WINDOWS_BUILD_DIR)/ZelCli-$(ZEL_VERSION)-windows.zip
windows-package: windows
	@[ -n "$(ZEL_VERSION)" ] || { echo "No version in CMakeLists.txt's project()." >&2; exit 1; }
	rm -rf $(WINDOWS_BUILD_DIR)/package $(WINDOWS_BUILD_DIR)/ZelCli-*windows.zip
	mkdir -p $(WINDOWS_BUILD_DIR)/package/ZelCli
	for file in $(WINDOWS_PACKAGE_FILES); do \
	    x86_64-w64-mingw32-strip -o $(WINDOWS_BUILD_DIR)/package/ZelCli/$$file \
	        $(WINDOWS_BUILD_DIR)/$$file || exit 1; \
	done
	sed -e 's/@ZEL_VERSION@/$(ZEL_VERSION)/' -e 's/$$/\r/' windows/README-Windows.txt \
	    >$(WINDOWS_BUILD_DIR)/package/ZelCli/README.txt
	sed 's/$$/\r/' LICENSE >$(WINDOWS_BUILD_DIR)/package/ZelCli/LICENSE.txt
	cp examples/sample-road.zel examples/nordheim-bypass.zel $(WINDOWS_BUILD_DIR)/package/ZelCli/
	cd $(WINDOWS_BUILD_DIR)/package && zip -q -r -X ../$(notdir $(WINDOWS_PACKAGE)) ZelCli
	windows/check-package.sh $(WINDOWS_PACKAGE) $(ZEL_VERSION)
	@echo "$(WINDOWS_PACKAGE)"

bench: build
	bench/run.sh $(BUILD_DIR)

bench-shapes: build
	bench/shapes.sh $(BUILD_DIR)

fuzz: deps check-deps
	fuzz/run.sh

format:
	clang-format -i $$(git ls-files '*.cpp' '*.h')

clean:
	rm -rf $(BUILD_DIR) $(CHECK_DIR) $(TSAN_DIR) $(WINDOWS_BUILD_DIR)
