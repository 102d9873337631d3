# The two set-up commands of the README. Both install what is missing first.
BUILD ?= build
JOBS ?= $(shell nproc)

.PHONY: deps build test run bench package clean check-format

deps:
	@tools/install-deps.sh

build: deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release >/dev/null
	cmake --build $(BUILD) -j $(JOBS)

test: build
	cd $(BUILD) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS)

run: build
	@if [ -x $(BUILD)/app/polycone ]; then $(BUILD)/app/polycone; \
	elif [ -x $(BUILD)/cli/polycone-cli ]; then $(BUILD)/cli/polycone-cli examples/cube.t!k; \
	else $(BUILD)/bench/bench_reader; fi

bench: deps
	@tools/install-deps.sh bench
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release >/dev/null
	cmake --build $(BUILD) -j $(JOBS)
	bench/run.sh $(BUILD)

# The Debian package of everything, installed under /usr:
# $(BUILD)/polycone_VERSION_amd64.deb.
package: deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr >/dev/null
	cmake --build $(BUILD) -j $(JOBS) --target package

check-format: deps
	@tools/check-format.sh

clean:
	rm -rf $(BUILD)
