# The whole set-up and the main jobs. Each target installs what it needs first.
#   make run     build, then show the saver
#   make test    build, then run every test, sanitizer builds included
#   make bench   build the benchmarks and print their ratios

JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=
PREFIX ?= /usr/local

.PHONY: run test bench fuzz build install uninstall clean

build:
	scripts/install-deps.sh build
	cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_FLAGS) >/dev/null
	cmake --build build -j$(JOBS)

# The saver in a window where there is a display; otherwise (none named, or whirlpane exits
# with 3) a ten-second recording, whose path it prints. It builds only what it runs: the
# command and the add-on. The recording is a WebM video: ten seconds take some 0.4 to 1.2 MB
# there, where an animated GIF of the same frames takes 26 MB.
run:
	scripts/install-deps.sh build
	cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_FLAGS) >/dev/null
	cmake --build build -j$(JOBS) --target whirlpane Whirlpane
	@status=3; \
	if [ -n "$${DISPLAY:-}$${WAYLAND_DISPLAY:-}" ]; then \
		echo "Showing the saver in a window. A key, a click or a mouse move in it stops it;"; \
		echo "so do closing the window and Ctrl-C here."; \
		status=0; build/whirlpane run --window || status=$$?; \
	fi; \
	if [ $$status -eq 3 ]; then \
		echo "No display: recording ten seconds of the saver instead (Ctrl-C ends it early)."; \
		build/whirlpane record build/whirlpane-run.webm --seconds 10; \
	else \
		exit $$status; \
	fi

test:
	scripts/install-deps.sh test
	cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DWHIRLPANE_TESTS=ON $(CMAKE_FLAGS) >/dev/null
	cmake --build build -j$(JOBS)
	cd build && ctest --output-on-failure -j$(JOBS)
	cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DWHIRLPANE_TESTS=ON -DWHIRLPANE_SANITIZE=address $(CMAKE_FLAGS) >/dev/null
	cmake --build build-asan -j$(JOBS)
	cd build-asan && ASAN_OPTIONS=fast_unwind_on_malloc=0 \
		LSAN_OPTIONS=suppressions=$(CURDIR)/tests/sanitizers/lsan.supp:print_suppressions=0 \
		ctest --output-on-failure -j$(JOBS)
	cmake -S . -B build-tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DWHIRLPANE_TESTS=ON -DWHIRLPANE_SANITIZE=thread $(CMAKE_FLAGS) >/dev/null
	cmake --build build-tsan -j$(JOBS)
	cd build-tsan && ctest --output-on-failure -j$(JOBS) -L threads
	CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DWHIRLPANE_FUZZ=ON -DWHIRLPANE_FUZZ_SECONDS=10 >/dev/null
	cmake --build build-fuzz -j$(JOBS)
	cd build-fuzz && ctest --output-on-failure -j$(JOBS)

# Each fuzz target for FUZZ_SECONDS (default five minutes).
FUZZ_SECONDS ?= 300
fuzz:
	scripts/install-deps.sh test
	CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DWHIRLPANE_FUZZ=ON -DWHIRLPANE_FUZZ_SECONDS=$(FUZZ_SECONDS) >/dev/null
	cmake --build build-fuzz -j$(JOBS)
	cd build-fuzz && ctest --output-on-failure --timeout $$(( $(FUZZ_SECONDS) + 120 ))

bench:
	scripts/install-deps.sh bench
	cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DWHIRLPANE_TESTS=OFF -DWHIRLPANE_BENCH=ON $(CMAKE_FLAGS) >/dev/null
	cmake --build build-bench -j$(JOBS)
	cd build-bench && ctest -L bench --verbose

# Installs under PREFIX (and DESTDIR), XScreenSaver's hack and settings where it looks for
# them, and the add-on in the installing user's screen-saver folder.
install:
	scripts/install-deps.sh build
	cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_INSTALL_PREFIX=$(PREFIX) $(CMAKE_FLAGS) >/dev/null
	cmake --build build -j$(JOBS)
	DESTDIR=$(DESTDIR) cmake --install build

# Removes exactly what the last `make install` from this tree put in place (give it the same
# DESTDIR).
INSTALLED_FROM ?= build
uninstall:
	@test -f $(INSTALLED_FROM)/install_manifest.txt || { echo "Nothing was installed from this tree."; exit 1; }
	@while IFS= read -r file || [ -n "$$file" ]; do \
		rm -f -- "$(DESTDIR)$$file" && echo "Removed $(DESTDIR)$$file"; \
	done < $(INSTALLED_FROM)/install_manifest.txt
	@rm -f $(INSTALLED_FROM)/install_manifest.txt

clean:
	rm -rf build build-asan build-tsan build-bench build-fuzz
