# Entry points. Every target installs what is missing first.
SHELL := /bin/bash
NATIVE := build/native
JOBS ?= $(shell nproc)

.PHONY: all deps build native wasm site host run desktop test test-native test-unit test-e2e test-desktop bench fuzz clean

all: build

deps:
	@bash scripts/install-deps

$(NATIVE)/build.ninja: CMakeLists.txt
	cmake -S . -B $(NATIVE) -G Ninja -DCMAKE_BUILD_TYPE=Release

# The core first (the WebAssembly build and the site do not need it), the host last:
# it embeds the built site.
native: deps $(NATIVE)/build.ninja
	cmake --build $(NATIVE) -j $(JOBS) --target lenex $(if $(wildcard core/tools/lenex_main.cpp),lenex_tool)

wasm: deps
	@if [ -x scripts/build-wasm ]; then scripts/build-wasm; fi

site: deps wasm
	@if [ -f vite.config.ts ]; then npx vite build --logLevel warn; fi

host: native site
	cmake --build $(NATIVE) -j $(JOBS)

build: host

run: build
	@if [ -f build/site/index.html ]; then \
	  echo "Веб-версия: http://127.0.0.1:8080/"; node scripts/serve.mjs build/site 8080; \
	else build/bin/lenex --help; fi

desktop: build
	build/bin/kvilta

test: build
	$(MAKE) --no-print-directory test-native test-unit test-e2e test-desktop

test-native:
	ctest --test-dir $(NATIVE) --output-on-failure -j $(JOBS) $(CTEST_ARGS)

test-unit:
	@if [ -f vitest.config.ts ]; then npx vitest run; fi

test-e2e:
	@if [ -f e2e/playwright.config.ts ]; then npx playwright test -c e2e/playwright.config.ts; fi

test-desktop:
	@if [ -x scripts/test-desktop ]; then scripts/test-desktop; fi

bench: build
	@bash scripts/bench

windows: build
	@bash scripts/build-windows

fuzz: deps
	@bash scripts/fuzz

clean:
	rm -rf build/native build/bin build/wasm build/site build/fuzz
