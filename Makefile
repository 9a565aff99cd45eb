# Entry points. Every target installs what is missing first.
SHELL := /bin/bash
NATIVE := build/native
JOBS ?= $(shell nproc)

.PHONY: all deps deps-windows build native wasm site host run desktop test test-native test-unit test-e2e test-desktop test-windows format-check windows bench fuzz clean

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

# The interface over the core module: the site, its end-to-end build, the core's Node face.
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

test: deps-windows build
	$(MAKE) --no-print-directory format-check test-native test-unit test-e2e test-desktop test-windows

# Every C++ file in clang-format's style, every TypeScript, JavaScript, CSS and JSON file in Prettier's.
format-check:
	git ls-files -z '*.cpp' '*.hpp' '*.h' | xargs -0 clang-format --dry-run --Werror
	git ls-files -z '*.ts' '*.tsx' '*.js' '*.mjs' '*.css' '*.json' | xargs -0 npx prettier --check --log-level warn

test-native:
	ctest --test-dir $(NATIVE) --output-on-failure -j $(JOBS) $(CTEST_ARGS)

# The type check reads the types the build leaves in build/wasm/: `make test` builds first.
test-unit:
	npx tsc --noEmit -p .
	npx vitest run

test-e2e:
	npx playwright test -c e2e/playwright.config.ts

test-desktop:
	scripts/test-desktop

bench: build
	@bash scripts/bench

# The Windows build and its tests under wine; test-windows takes the native build as it is.
windows: build
	@bash scripts/build-windows

test-windows:
	@bash scripts/build-windows

fuzz: deps
	@bash scripts/fuzz

clean:
	rm -rf build/native build/bin build/wasm build/site build/e2e build/fuzz
