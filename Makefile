# The two commands: `make run` builds the engine and the demo game and starts it;
# `make test` builds with sanitizers and runs every test. Both install missing packages first.
JOBS ?= $(shell nproc)
BUILD ?= build
TEST_BUILD ?= build-test
TSAN_BUILD ?= build-tsan
# The tests whose code runs on several threads, checked by ThreadSanitizer.
TSAN_TESTS ?= lu_test_os lu_test_sound lu_test_gameaudio lu_test_app
GAME_ARGS ?=

.PHONY: run test tsan build deps test-deps bench fuzz clean gallery gallery-references

deps:
	@scripts/install-deps

test-deps:
	@scripts/install-deps --test

# Optimised without debug information: it compiles in half the time, and players need no debugger
# (-O2: GCC 12's -O3 warns falsely inside the standard library).
$(BUILD)/CMakeCache.txt: | deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release "-DCMAKE_CXX_FLAGS_RELEASE=-O2 -DNDEBUG"

# The game alone: the program, the tool and the demo data (tests and benchmarks are built by
# `make test` and `make bench`). One build, so the demo's generators run beside the compiler.
build: deps $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS) --target lucent lucent-tool demo-data

run: build
	$(BUILD)/bin/lucent --data $(BUILD)/game $(GAME_ARGS)

$(TEST_BUILD)/CMakeCache.txt: | test-deps
	cmake -S . -B $(TEST_BUILD) -DCMAKE_BUILD_TYPE=Debug -DLUCENT_SANITIZE=ON -DLUCENT_WERROR=ON

test: test-deps $(TEST_BUILD)/CMakeCache.txt
	cmake --build $(TEST_BUILD) -j $(JOBS)
	cmake --build $(TEST_BUILD) -j $(JOBS) --target demo-data
	cd $(TEST_BUILD) && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
		ctest --output-on-failure -j $(JOBS) --timeout 300

# Every screen of the demo, captured by scripted plays: build/gallery/index.html and
# build/gallery/contact-sheet.png. After a deliberate change of the art, gallery-references
# rewrites the small pictures the test compares the frames with.
GALLERY = /usr/bin/python3 demo/gallery/gallery.py $(BUILD)/bin/lucent $(BUILD)/game $(BUILD)/gallery
gallery: build
	$(GALLERY)

gallery-references: build
	$(GALLERY) --update tests/demo/gallery

$(TSAN_BUILD)/CMakeCache.txt: | test-deps
	cmake -S . -B $(TSAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DLUCENT_TSAN=ON -DLUCENT_WERROR=ON

# The threaded tests under ThreadSanitizer: a data race or a lock-order inversion fails them.
tsan: test-deps $(TSAN_BUILD)/CMakeCache.txt
	cmake --build $(TSAN_BUILD) -j $(JOBS) --target $(TSAN_TESTS)
	@set -e; for t in $(TSAN_TESTS); do \
		exe=$$(find $(TSAN_BUILD)/tests -name $$t -type f -perm -u+x | head -n1); \
		echo "== $$t"; \
		SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy \
			TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 suppressions=$(CURDIR)/scripts/tsan.supp" "$$exe"; \
	done

bench: test-deps $(BUILD)/CMakeCache.txt
	cmake $(BUILD)
	cmake --build $(BUILD) -j $(JOBS)
	@for b in $(BUILD)/bench/*/bench_*; do [ -x "$$b" ] && echo "== $$b" && "$$b"; done

# Brief libFuzzer runs of the decoders, when clang is installed.
fuzz: test-deps
	@if command -v clang++ >/dev/null; then \
		CC=clang CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=Debug -DLUCENT_FUZZ=ON && \
		cmake --build build-fuzz -j $(JOBS) && \
		for f in build-fuzz/fuzz/fuzz_*; do [ -x "$$f" ] && "$$f" -max_total_time=20 || exit 1; done; \
	else echo "fuzz: clang++ is not installed; skipped"; fi

clean:
	rm -rf $(BUILD) $(TEST_BUILD) $(TSAN_BUILD) build-fuzz
