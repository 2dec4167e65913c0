# The two commands: `make run` and `make test`. Both install what is missing first.
BUILD_DIR  ?= build
JOBS       ?= $(shell nproc)
CMAKE_ARGS ?=
# arguments for the program: `make run ARGS=project.ybx` (a relative path is taken from here)
ARGS       ?=

.PHONY: run test setup build asan clean

setup:
	@bash scripts/setup

$(BUILD_DIR)/build.ninja:
	cmake -S . -B $(BUILD_DIR) -G Ninja -DQUEL_WERROR=ON $(CMAKE_ARGS)

build: setup $(BUILD_DIR)/build.ninja
	cmake --build $(BUILD_DIR) -j $(JOBS)

run: build
	@bash scripts/run-program $(BUILD_DIR)/zol $(ARGS)

test: build
	cd $(BUILD_DIR) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS) --timeout 300

# Address and undefined-behaviour sanitizers over the same tests, in a build folder of their own.
asan: setup
	cmake -S . -B build-asan -G Ninja -DENABLE_SANITIZERS=ON -DBUILD_BENCH=OFF
	cmake --build build-asan -j $(JOBS)
	cd build-asan && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS) --timeout 600

clean:
	rm -rf $(BUILD_DIR) build-asan
