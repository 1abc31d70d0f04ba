# The front door. CMake does the work; see CMakePresets.json.

PREFIX ?= /usr/local
FUZZ_SECONDS ?= 60
# For example CMAKE_FLAGS=-DQADO_WERROR=ON.
CMAKE_FLAGS ?=

# How many compilers, fuzz targets and tests run at once in every build and test, for example JOBS=5.
JOBS ?= $(shell nproc)
SOURCES = $(shell find src host examples tests $(wildcard bench) -name '*.h' -o -name '*.cpp')

# The groups of packages.txt.
PACKAGES := $(addprefix packages-,build format lint fuzz bench)

.NOTPARALLEL:
.PHONY: all run test sanitize fuzz bench install format format-check lint clean $(PACKAGES)

all: build-release

run: build-release
	@tools/demo.sh build/release

test: test-release

sanitize: test-asan test-tsan

fuzz: build-fuzz
	tools/fuzz.sh build/fuzz $(FUZZ_SECONDS) $(JOBS)

bench: configure-release packages-bench
	cmake --build --preset release --target addon-bench
	build/release/bin/addon-bench

install: configure-release
	cmake --build --preset release --target qado_backup_command_addon
	DESTDIR=$(DESTDIR) cmake --install build/release --prefix $(PREFIX)

format: packages-format
	@clang-format -i $(SOURCES)

format-check: packages-format
	@clang-format --dry-run -Werror $(SOURCES)

lint: packages-lint build-release
	run-clang-tidy -quiet -j $(JOBS) -p build/release '^$(CURDIR)/(src|host|examples)/'

clean:
	rm -rf build

# Each installs what is missing of its group.
$(PACKAGES): packages-%:
	@tools/install-packages.sh $*

configure-%: packages-build
	cmake --preset $* $(CMAKE_FLAGS)

configure-fuzz: packages-fuzz

build-%: configure-%
	cmake --build --preset $* --parallel $(JOBS)

test-%: build-%
	ctest --preset $* --parallel $(JOBS)
