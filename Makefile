# The two commands a new user needs: `make run` and `make test`.
BUILD_DIR ?= build
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
# A compiler warning fails every build that `make test` makes; `make
# package` builds without that, since a newer compiler than ours must not
# break it. Other targets keep what the build folder was configured with.
WERROR ?=
WERROR_OPTION = $(if $(WERROR),-DTARVIK_WERROR=$(WERROR))

.PHONY: all build programs examples-copy run shelf test deps check-format install clean package screenshots

all: build

build:
	cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=Release $(WERROR_OPTION)
	cmake --build $(BUILD_DIR) -j $(JOBS)

# Only the two programs and the manual pages that their install needs, in
# the same build folder as `make test` uses: its settings stay as they are,
# the tests are just not built yet, and `cmake --install` works after it.
programs:
	cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=Release
	cmake --build $(BUILD_DIR) -j $(JOBS) --target tarvgen tarvshelf man_pages

# A working copy of examples/ inside the build folder, made once: the
# programs write there, so the checkout stays clean, and a second run goes
# on with the files of the first.
EXAMPLES_DIR = $(BUILD_DIR)/examples
examples-copy:
	@test -d $(EXAMPLES_DIR) || { rm -rf $(EXAMPLES_DIR).new && mkdir -p $(BUILD_DIR) && cp -R examples $(EXAMPLES_DIR).new && mv $(EXAMPLES_DIR).new $(EXAMPLES_DIR); }

# The generator, started in that copy (drive C: is that folder).
run: programs examples-copy
	cd $(EXAMPLES_DIR) && $(abspath $(BUILD_DIR))/bin/tarvgen

# The librarian, started there too.
shelf: programs examples-copy
	cd $(EXAMPLES_DIR) && $(abspath $(BUILD_DIR))/bin/tarvshelf

# The README's pictures, taken from the programs' real screens in a scratch
# folder with the example files (the generator shows no clock-drawn number),
# and the page's in headless Chromium.
screenshots: build web-screenshot
	@test -x $(BUILD_DIR)/tools/screenshot || { echo "screenshots need libvterm-dev: make deps"; exit 1; }
	@mkdir -p docs/images
	@scratch=$$(mktemp -d) && trap 'rm -rf "$$scratch"' EXIT && \
	  cp examples/tvk.txt examples/HELLO.TVK "$$scratch"/ && \
	  $(BUILD_DIR)/tools/screenshot --folder "$$scratch" \
	    --title "tarvgen: command words, their questions and a syntax error on the blue working screen" \
	    $(BUILD_DIR)/bin/tarvgen docs/images/tarvgen.svg \
	    hello.bas cls prnt "Hello world" colour 14 1 goto 100 include hello.tvk CLS && \
	  $(BUILD_DIR)/tools/screenshot --folder "$$scratch" \
	    --title "tarvshelf: the start screen with the folder, the first library and the menu" \
	    $(BUILD_DIR)/bin/tarvshelf docs/images/tarvshelf.svg

deps:
	@sh scripts/install-test-deps.sh

SANITIZE_DIR ?= build-sanitize

# The C++ files as .clang-format lays them out (scripts/format-tree.sh
# makes them so), the JavaScript as Prettier does (scripts/prettier.sh
# --write). Changes nothing.
check-format:
	sh scripts/check-format.sh
	sh scripts/prettier.sh --check

# The format check first, as it takes a second; then every test, then every
# test again under the sanitizers (any report fails), then each fuzz target
# for a few seconds on its corpus; a warning fails each of these builds.
test: WERROR = ON
test: deps check-format build
	ctest --test-dir $(BUILD_DIR) --output-on-failure -j $(JOBS)
	cmake -S . -B $(SANITIZE_DIR) -DCMAKE_BUILD_TYPE=Debug -DTARVIK_SANITIZE=ON -DTARVIK_BENCHMARKS=OFF \
	  $(WERROR_OPTION)
	cmake --build $(SANITIZE_DIR) -j $(JOBS)
	ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	  ctest --test-dir $(SANITIZE_DIR) --output-on-failure -j $(JOBS)
	TARVIK_WERROR=$(WERROR) sh fuzz/run_corpus.sh build-fuzz 3
	$(MAKE) arm-test WERROR=$(WERROR)
	$(MAKE) linux-tarball-test WERROR=$(WERROR)
	$(MAKE) windows-test WERROR=$(WERROR)
	$(MAKE) web-test WERROR=$(WERROR)

install: build
	cmake --install $(BUILD_DIR)

package: WERROR = OFF
package: build
	cd $(BUILD_DIR) && cpack -G DEB

clean:
	rm -rf $(BUILD_DIR)

# Each fuzz target for 20 seconds on its corpus, built with clang in build-fuzz.
.PHONY: fuzz
fuzz:
	TARVIK_WERROR=$(WERROR) sh fuzz/run_corpus.sh build-fuzz 20

# The Windows build: cross-compiled with mingw-w64 into build-windows/, its
# tests run under Wine (a prefix of its own in build-windows/wine).
WINDOWS_DIR ?= build-windows
windows:
	cmake -S . -B $(WINDOWS_DIR) -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
	  -DCMAKE_BUILD_TYPE=Release -DTARVIK_BENCHMARKS=ON $(WERROR_OPTION)
	cmake --build $(WINDOWS_DIR) -j $(JOBS)

windows-test: windows build
	sh scripts/windows-test.sh $(WINDOWS_DIR) $(BUILD_DIR)

# The zip for Windows users: the two stripped .exe files, a README of its
# own, the manual pages' Windows text and the example files.
windows-package: windows
	sh scripts/windows-package.sh $(WINDOWS_DIR)

.PHONY: windows windows-test windows-package

# The web build: both programs as WebAssembly with Debian's emscripten (its
# CMake folder build-wasm/), and the page as plain static files in
# build-web/, ready for any static web host.
WEB_BUILD_DIR ?= build-wasm
WEB_DIR ?= build-web
web:
	JOBS=$(JOBS) TARVIK_WERROR=$(WERROR) sh scripts/web-build.sh $(WEB_BUILD_DIR) $(WEB_DIR)

# A local static server for trying the page: 127.0.0.1, a free port, printed.
web-serve: web
	node web/serve.mjs $(WEB_DIR)

# The page in headless Chromium (Debian's), and the bridge's unit tests.
web-test: web
	cd web && WEB_DIR=$(WEB_DIR) node --test tests/

# The README's picture of the page: the screenshot its colour test takes.
web-screenshot: web
	cd web && WEB_DIR=$(WEB_DIR) WEB_SHOTS=docs/images node --test --test-name-pattern="blue screen" tests/page_test.mjs

# Page weight, first screen and key round trip; what a first and a repeat
# visit load, first screens plain, 4x slower and offline, idle wakeups
# (bench/web/).
web-bench: web
	WEB_DIR=$(WEB_DIR) node bench/web/page_bench.mjs
	WEB_DIR=$(WEB_DIR) node bench/web/visit_bench.mjs

.PHONY: web web-serve web-test web-screenshot web-bench

# The ARM builds: cross-compiled with Debian's cross compilers (arm64 and
# armhf, the libraries from Debian's packages of those architectures) into
# build-arm64/ and build-armhf/, Release only; their tests run under
# qemu-user (scripts/arm-test.sh).
ARM64_DIR ?= build-arm64
ARMHF_DIR ?= build-armhf
ARM_OPTIONS = -DCMAKE_BUILD_TYPE=Release -DTARVIK_BENCHMARKS=OFF $(WERROR_OPTION)
arm:
	cmake -S . -B $(ARM64_DIR) -DCMAKE_TOOLCHAIN_FILE=cmake/aarch64-linux-gnu.cmake $(ARM_OPTIONS)
	cmake --build $(ARM64_DIR) -j $(JOBS)
	cmake -S . -B $(ARMHF_DIR) -DCMAKE_TOOLCHAIN_FILE=cmake/arm-linux-gnueabihf.cmake $(ARM_OPTIONS)
	cmake --build $(ARMHF_DIR) -j $(JOBS)

arm-test: arm build
	JOBS=$(JOBS) sh scripts/arm-test.sh $(BUILD_DIR) $(ARM64_DIR) $(ARMHF_DIR)

# A Debian package for each: build-arm64/tarvik_VERSION_arm64.deb and
# build-armhf/tarvik_VERSION_armhf.deb.
package-arm: WERROR = OFF
package-arm: arm
	cd $(ARM64_DIR) && cpack -G DEB
	cd $(ARMHF_DIR) && cpack -G DEB

.PHONY: arm arm-test package-arm

# One download for any Linux: tarvgen and tarvshelf linked statically (C and
# C++ run-times, libtinfo) for x86-64 and arm64, with the manual pages, a
# README of its own and the example files, in
# build/tarvik-VERSION-linux-x86_64.tar.gz and
# build-arm64/tarvik-VERSION-linux-aarch64.tar.gz.
VERSION := $(shell sed -n 's/^project.tarvik VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
linux-tarball:
	cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=Release -DTARVIK_STATIC_PROGRAMS=ON $(WERROR_OPTION)
	cmake --build $(BUILD_DIR) -j $(JOBS) --target tarvgen_static tarvshelf_static
	cmake -S . -B $(ARM64_DIR) -DCMAKE_TOOLCHAIN_FILE=cmake/aarch64-linux-gnu.cmake $(ARM_OPTIONS) \
	  -DTARVIK_STATIC_PROGRAMS=ON
	cmake --build $(ARM64_DIR) -j $(JOBS) --target tarvgen_static tarvshelf_static
	sh scripts/linux-tarball.sh $(BUILD_DIR)
	sh scripts/linux-tarball.sh $(ARM64_DIR)

# Each tarball unpacked into an empty root (a chroot; arm64's under
# qemu-user copied in): the walkthrough and the screen tests there.
linux-tarball-test: linux-tarball build
	bash tests/release/linux_tarball_test.sh $(BUILD_DIR)/tarvik-$(VERSION)-linux-x86_64.tar.gz \
	  $(CURDIR) $(abspath $(BUILD_DIR))/bin/tarvgen $(BUILD_DIR)/tests/arm/end_to_end_tests_emulated
	bash tests/release/linux_tarball_test.sh $(ARM64_DIR)/tarvik-$(VERSION)-linux-aarch64.tar.gz \
	  $(CURDIR) $(abspath $(BUILD_DIR))/bin/tarvgen $(BUILD_DIR)/tests/arm/end_to_end_tests_emulated \
	  $$(command -v qemu-aarch64-static)

.PHONY: linux-tarball linux-tarball-test
