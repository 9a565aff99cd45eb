# Entry points. The building targets (build, run, desktop, test, bench, windows, fuzz, deb) install
# what is missing first (scripts/install-deps). The test-* targets run one suite against what is
# already built (`make build` first); only test-windows installs and builds its own side.
SHELL := /bin/bash
NATIVE := build/native
JOBS ?= $(shell nproc)

.PHONY: all deps deps-windows build native wasm site host run desktop test test-native test-unit test-e2e test-desktop test-windows format-check windows bench fuzz deb clean

all: build

deps:
	@bash scripts/install-deps

# What the Windows build adds: mingw-w64, wine and the libraries' sources.
deps-windows:
	@bash scripts/install-deps --windows

$(NATIVE)/build.ninja: CMakeLists.txt | deps
	cmake -S . -B $(NATIVE) -G Ninja -DCMAKE_BUILD_TYPE=Release

# The core first (the WebAssembly build and the site do not need it), the host last:
# it embeds the built site.
native: deps $(NATIVE)/build.ninja
	cmake --build $(NATIVE) -j $(JOBS) --target lenex lenex_tool

wasm: deps
	scripts/build-wasm

# The interface over the core module: the site (with Brotli and gzip copies of its text files and
# its .wasm), its end-to-end build, the core's Node face. Skipped when none of its inputs changed.
site: deps wasm
	scripts/build-site

host: native site
	cmake --build $(NATIVE) -j $(JOBS)

build: host

run: build
	@echo "Веб-версия: http://127.0.0.1:8080/"
	node scripts/serve.mjs build/site 8080

desktop: build
	build/bin/kvilta

# Every suite, each one even after another failed, then a table of their results; fails when
# any suite failed.
test: deps-windows build
	@bash scripts/test-suites format-check test-native test-unit test-e2e test-desktop test-windows deb

# Every C++ file in clang-format's style, every TypeScript, JavaScript, CSS and JSON file in Prettier's.
format-check:
	git ls-files -z '*.cpp' '*.hpp' '*.h' | xargs -0 clang-format --dry-run --Werror
	git ls-files -z '*.ts' '*.tsx' '*.js' '*.mjs' '*.css' '*.json' | xargs -0 npx prettier --check --log-level warn

# The core's and the host's tests (CTest); needs `make build` and the corpus beside the checkout.
test-native:
	ctest --test-dir $(NATIVE) --output-on-failure -j $(JOBS) $(CTEST_ARGS)

# The type check reads the types the build leaves in build/wasm/: `make test` builds first.
test-unit:
	npx tsc --noEmit -p .
	npx vitest run

# Playwright in Debian's Chromium against the built site (build/site, build/e2e/site).
test-e2e:
	npx playwright test -c e2e/playwright.config.ts

# The desktop edition under Xvfb: build/bin/kvilta and its test driver.
test-desktop:
	scripts/test-desktop

# Ratios against references measured in the same run; the interface's figures in Chromium.
bench: build
	@bash scripts/bench

# The Windows build and its tests under wine; test-windows takes the native build as it is.
windows: build
	@bash scripts/build-windows

test-windows:
	@bash scripts/build-windows

# build/kvilta_<version>_amd64.deb: the desktop edition without its self-update, the lenex tool,
# the menu entry, the file types and the icons; then installed, tried and removed under Xvfb.
deb: build
	@bash scripts/build-deb

fuzz: deps
	@bash scripts/fuzz

# What the builds wrote; the libraries' sources (build/third_party-src) and the Windows build stay.
clean:
	rm -rf build/native build/bin build/wasm build/site build/e2e build/fuzz build/deb build/site.inputs build/kvilta_*.deb
