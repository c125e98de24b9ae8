# The two commands a new user needs: `make run` and `make test`.
BUILD_DIR ?= build
JOBS ?= $(shell nproc 2>/dev/null || echo 2)

.PHONY: all build run shelf test deps install clean

all: build

build:
	cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=Release
	cmake --build $(BUILD_DIR) -j $(JOBS)

# The generator, started in the example folder (drive C: is that folder).
run: build
	cd examples && ../$(BUILD_DIR)/bin/tarvgen

# The librarian, started in the example folder.
shelf: build
	cd examples && ../$(BUILD_DIR)/bin/tarvshelf

deps:
	@sh scripts/install-test-deps.sh

test: deps build
	ctest --test-dir $(BUILD_DIR) --output-on-failure -j $(JOBS)

install: build
	cmake --install $(BUILD_DIR)

clean:
	rm -rf $(BUILD_DIR)
