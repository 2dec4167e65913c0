# The two commands: `make run` and `make test`. Both install what is missing first.
BUILD_DIR  ?= build
JOBS       ?= $(shell nproc)
CMAKE_ARGS ?=
# arguments for the program: `make run ARGS=project.ybx` (a relative path is taken from here)
ARGS       ?=

.PHONY: run test setup build build-program asan tsan clean

setup:
	@bash scripts/setup

$(BUILD_DIR)/build.ninja:
	cmake -S . -B $(BUILD_DIR) -G Ninja -DQUEL_WERROR=ON $(CMAKE_ARGS)

# everything: the program, the libraries, every test and benchmark
build: setup $(BUILD_DIR)/build.ninja
	cmake --build $(BUILD_DIR) -j $(JOBS)

# only what `make run` starts: the program and its staged folder
build-program: setup $(BUILD_DIR)/build.ninja
	cmake --build $(BUILD_DIR) -j $(JOBS) --target quelmark stage_program_folder

run: build-program
	@bash scripts/run-program $(BUILD_DIR)/zol $(ARGS)

test: build
	cd $(BUILD_DIR) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS) --timeout 300

# Address and undefined-behaviour sanitizers over the same tests, in a build folder of their own.
asan: setup
	cmake -S . -B build-asan -G Ninja -DENABLE_SANITIZERS=ON -DBUILD_BENCH=OFF
	cmake --build build-asan -j $(JOBS)
	cd build-asan && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS) --timeout 600

# ThreadSanitizer over the tests labelled tsan (the run's threads), in a build folder of their own.
# Qt is not built with the sanitizer, so the locks inside its event queue are invisible to it: accesses
# made inside uninstrumented libraries are not judged (our own are, and the posts carry annotations).
tsan: setup
	cmake -S . -B build-tsan -G Ninja -DENABLE_TSAN=ON -DBUILD_BENCH=OFF -DQUEL_WERROR=ON
	cmake --build build-tsan -j $(JOBS)
	cd build-tsan && QT_QPA_PLATFORM=offscreen TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 ignore_noninstrumented_modules=1" \
		ctest -L tsan --output-on-failure -j $(JOBS) --timeout 600

clean:
	rm -rf $(BUILD_DIR) build-asan build-tsan
