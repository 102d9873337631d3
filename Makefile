# The set-up and test commands of the README. Each installs what is missing first.
BUILD ?= build
JOBS ?= $(shell nproc)
# The clang build with AddressSanitizer, UndefinedBehaviorSanitizer and the
# libFuzzer targets (make test-sanitize, make fuzz).
SANITIZE_BUILD ?= build-sanitize
FUZZ_SECONDS ?= 60

.PHONY: deps build test run bench package clean check-format sanitize-build test-sanitize fuzz

deps:
	@tools/install-deps.sh

# Configured for /usr like `make package`, so that make test checks (with
# lintian) the packages that make package builds, and the two share one tree.
build: deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr >/dev/null
	cmake --build $(BUILD) -j $(JOBS)

test: build
	cd $(BUILD) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS)

# Any sanitizer finding fails its test; LeakSanitizer passes over the leaks
# of Open MPI listed, with the reason, in tools/lsan-suppressions.txt. mpirun
# hands its processes the LSAN_OPTIONS of OMPI_MCA_mca_base_env_list.
#
# intercept_tls_get_addr=0: clang 14's runtime takes a thread-local block
# that glibc (2.25 and later) allocated with malloc at an address 16 past a
# page boundary for one with the header of glibc 2.19, and records the two
# words before it (the allocator's own chunk header) as the block's place
# and size. LeakSanitizer's tracer then scans that made-up range at exit and
# dies ("Tracer caught signal 11", about one run of test_ui in 20: its Qt
# plugins have thread-local blocks; google/sanitizers#1322). Without the
# interception those blocks are still scanned, as heap blocks that the
# thread's table points to.
LSAN_SUPPRESSIONS = suppressions=$(CURDIR)/tools/lsan-suppressions.txt:print_suppressions=0
SANITIZE_ENV = \
	ASAN_OPTIONS=detect_stack_use_after_return=1:check_initialization_order=1:strict_init_order=1:intercept_tls_get_addr=0 \
	UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	LSAN_OPTIONS=$(LSAN_SUPPRESSIONS) \
	OMPI_MCA_mca_base_env_list=LSAN_OPTIONS=$(LSAN_SUPPRESSIONS):fast_unwind_on_malloc=0

sanitize-build: deps
	cmake -S . -B $(SANITIZE_BUILD) -DCMAKE_CXX_COMPILER=clang++ \
	  -DCMAKE_BUILD_TYPE=RelWithDebInfo "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O1 -g1" \
	  -DPOLYCONE_SANITIZE=ON -DPOLYCONE_FUZZ=ON -DPOLYCONE_FUZZ_SECONDS=$(FUZZ_SECONDS) >/dev/null
	cmake --build $(SANITIZE_BUILD) -j $(JOBS)

test-sanitize: sanitize-build
	cd $(SANITIZE_BUILD) && $(SANITIZE_ENV) QT_QPA_PLATFORM=offscreen \
	  ctest --output-on-failure -j $(JOBS) -LE fuzz

fuzz: sanitize-build
	cd $(SANITIZE_BUILD) && $(SANITIZE_ENV) ctest --output-on-failure -j $(JOBS) -L fuzz

# The window opens a sample document: press Draw.
run: build
	@if [ -x $(BUILD)/app/polycone ]; then $(BUILD)/app/polycone 'examples/cube.t!k'; \
	elif [ -x $(BUILD)/cli/polycone-cli ]; then $(BUILD)/cli/polycone-cli 'examples/cube.t!k'; \
	else $(BUILD)/bench/bench_reader; fi

bench: deps
	@tools/install-deps.sh bench
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release >/dev/null
	cmake --build $(BUILD) -j $(JOBS)
	bench/run.sh $(BUILD)

# The Debian packages, installed under /usr: $(BUILD)/polycone_VERSION_amd64.deb
# (programs), libpolycone<SOVERSION>_VERSION_amd64.deb (the shared library),
# libpolycone-dev_... (headers, CMake package, pkg-config) and
# python3-polycone_... (the module).
package: deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr >/dev/null
	cmake --build $(BUILD) -j $(JOBS) --target package

check-format: deps
	@tools/check-format.sh

clean:
	rm -rf $(BUILD) $(SANITIZE_BUILD)
