# The two commands of the README: `make run` and `make test`.
BUILD      ?= build
BUILD_ASAN ?= build-asan
BUILD_TSAN ?= build-tsan
BUILD_FUZZ ?= build-fuzz
FUZZ_SECONDS ?= 60
FUZZ_TARGETS ?= fuzz_opendib fuzz_design fuzz_render
CMAKE_ARGS ?=

.PHONY: run test test-asan test-tsan deps build format format-check clean bench fuzz fuzz-build

deps:
	@tools/install-deps.sh

$(BUILD)/build.ninja:
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release $(CMAKE_ARGS)

build: deps $(BUILD)/build.ninja
	cmake --build $(BUILD)

run: build
	@if [ -z "$$DISPLAY" ] && [ -z "$$WAYLAND_DISPLAY" ]; then \
	  $(BUILD)/zintara render -o zintara.png && \
	  echo "There is no display here, so the default design was rendered to $(CURDIR)/zintara.png"; \
	  echo "Start the window on a virtual display with:"; \
	  echo "  xvfb-run -s '-screen 0 1280x1024x24' $(BUILD)/zintara"; \
	else \
	  $(BUILD)/zintara; \
	fi

test: build
	cd $(BUILD) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j2

# The same suite under the address and undefined-behaviour sanitizers.
test-asan: deps
	cmake -S . -B $(BUILD_ASAN) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DZINTARA_SANITIZE=ON -DZINTARA_BENCH=OFF $(CMAKE_ARGS)
	cmake --build $(BUILD_ASAN)
	cd $(BUILD_ASAN) && QT_QPA_PLATFORM=offscreen ASAN_OPTIONS=detect_leaks=1 \
	  LSAN_OPTIONS=suppressions=$(CURDIR)/tools/lsan.supp UBSAN_OPTIONS=print_stacktrace=1 \
	  ctest --output-on-failure -j2

# The same suite under the thread sanitizer: the pictures' loops run on the
# worker pool, so every test of a pass checks the workers for races.
# The build runs the picture generator, so it runs under the same options.
# The window's tests are left out: Qt's painting hands images to threads of
# its own, which the sanitizer cannot follow and slows to a crawl, and they
# split no loops that the core's tests do not already cover.
TSAN_ENV = TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 suppressions=$(CURDIR)/tools/tsan.supp"
test-tsan: deps
	cmake -S . -B $(BUILD_TSAN) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZINTARA_TSAN=ON -DZINTARA_BENCH=OFF $(CMAKE_ARGS)
	$(TSAN_ENV) QT_QPA_PLATFORM=offscreen cmake --build $(BUILD_TSAN)
	cd $(BUILD_TSAN) && QT_QPA_PLATFORM=offscreen $(TSAN_ENV) ctest --output-on-failure -j2 -E '^tst_'

# libFuzzer targets under the sanitizers (clang, in $(BUILD_FUZZ)/). Each runs
# FUZZ_SECONDS seconds from the corpus kept in fuzz/corpus/<target>/; new
# inputs go to $(BUILD_FUZZ)/corpus/<target>/, crashes to $(BUILD_FUZZ)/crashes/.
# Qt's readers may ask for absurd amounts of memory on a lying header; such a
# request fails (allocator_may_return_null) and OpenDib must report it, so only
# memory actually used counts against the fuzzer's limit.
fuzz-build:
	@tools/install-deps.sh --fuzz
	cmake -S . -B $(BUILD_FUZZ) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
	  -DZINTARA_FUZZ=ON -DZINTARA_SANITIZE=ON -DZINTARA_BENCH=OFF
	cmake --build $(BUILD_FUZZ) --target $(FUZZ_TARGETS)

fuzz: fuzz-build
	@for t in $(FUZZ_TARGETS); do \
	  mkdir -p $(BUILD_FUZZ)/corpus/$$t $(BUILD_FUZZ)/crashes/$$t && \
	  echo "fuzzing $$t for $(FUZZ_SECONDS) s" && \
	  ASAN_OPTIONS=detect_leaks=0:allocator_may_return_null=1 UBSAN_OPTIONS=print_stacktrace=1 \
	    $(BUILD_FUZZ)/fuzz/$$t -max_total_time=$(FUZZ_SECONDS) -timeout=20 -rss_limit_mb=4096 -malloc_limit_mb=65536 -print_final_stats=1 \
	    -artifact_prefix=$(BUILD_FUZZ)/crashes/$$t/ $(BUILD_FUZZ)/corpus/$$t fuzz/corpus/$$t || exit 1; \
	done

bench: build
	QT_QPA_PLATFORM=offscreen $(BUILD)/bench/zintara_bench --benchmark_repetitions=5 --benchmark_report_aggregates_only=true

SOURCES = $(shell git ls-files '*.cpp' '*.h')

format:
	@clang-format -i $(SOURCES)

format-check:
	@clang-format --dry-run --Werror $(SOURCES)

clean:
	rm -rf $(BUILD) $(BUILD_ASAN) $(BUILD_TSAN) $(BUILD_FUZZ)
