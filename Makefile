# The whole set-up and the main jobs. Each target installs what it needs first.
#   make run     build, then show the saver
#   make test    build, then run every test, sanitizer builds included
#   make bench   build the benchmarks and print their ratios
#   make deb     build the Debian package, into build/deb/
#   make distro-check DIST=trixie   the README's two commands on a clean system of a release
#   make distro-deb DIST=trixie     the package built, checked and installed on such a system

JOBS ?= $(shell nproc)
# The Debian release of distro-check and distro-deb: bookworm or trixie.
DIST ?= trixie
CMAKE_FLAGS ?=
PREFIX ?= /usr/local

.PHONY: run test bench fuzz build install uninstall deb distro-check distro-deb clean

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

# The benchmarks are built as the Debian package is (its build type, and dpkg-buildflags with
# the hardening debian/rules asks for), so that they measure the build a user runs.
PACKAGE_FLAGS = DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get
bench:
	scripts/install-deps.sh bench
	cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=None \
		-DCMAKE_CXX_FLAGS="$$($(PACKAGE_FLAGS) CXXFLAGS) $$($(PACKAGE_FLAGS) CPPFLAGS)" \
		-DCMAKE_EXE_LINKER_FLAGS="$$($(PACKAGE_FLAGS) LDFLAGS)" \
		-DCMAKE_SHARED_LINKER_FLAGS="$$($(PACKAGE_FLAGS) LDFLAGS)" \
		-DCMAKE_MODULE_LINKER_FLAGS="$$($(PACKAGE_FLAGS) LDFLAGS)" \
		-DWHIRLPANE_TESTS=OFF -DWHIRLPANE_BENCH=ON $(CMAKE_FLAGS) >/dev/null
	cmake --build build-bench -j$(JOBS)
	cd build-bench && ctest -L bench --verbose

# Installs under PREFIX (and DESTDIR), and XScreenSaver's hack and settings where it looks for
# them. Nothing goes into any home.
install:
	scripts/install-deps.sh build
	cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_INSTALL_PREFIX=$(PREFIX) $(CMAKE_FLAGS) >/dev/null
	cmake --build build -j$(JOBS)
	DESTDIR=$(DESTDIR) cmake --build build --target install

# Removes exactly what the last `make install` from this tree put in place, and the folders it
# made that are left empty then, deepest first (give it the same DESTDIR).
INSTALLED_FROM ?= build
uninstall:
	@test -f $(INSTALLED_FROM)/install_manifest.txt || { echo "Nothing was installed from this tree."; exit 1; }
	@while IFS= read -r file || [ -n "$$file" ]; do \
		rm -f -- "$(DESTDIR)$$file" && echo "Removed $(DESTDIR)$$file"; \
	done < $(INSTALLED_FROM)/install_manifest.txt
	@if [ -f $(INSTALLED_FROM)/install_folders.txt ]; then \
		LC_ALL=C sort -r $(INSTALLED_FROM)/install_folders.txt | while IFS= read -r folder; do \
			[ -n "$$folder" ] || continue; \
			rmdir -- "$(DESTDIR)$$folder" 2>/dev/null && echo "Removed $(DESTDIR)$$folder/"; \
		done; \
	fi; true
	@rm -f $(INSTALLED_FROM)/install_manifest.txt $(INSTALLED_FROM)/install_folders.txt

# The Debian package, built with Debian's own tools as Debian builds it: a source package made
# from a copy of the tree (dpkg-buildpackage writes into the folder above the sources), then
# built from the source package, without the tests; the .deb, its fellows and the source
# package end up in DEB_AREA (a folder of its own: it is emptied first), checked by lintian.
DEB_AREA ?= build/deb
deb:
	@test -n "$(DEB_AREA)" || { echo "DEB_AREA is empty"; exit 2; }
	scripts/install-deps.sh deb
	rm -rf "$(DEB_AREA)"
	version=$$(dpkg-parsechangelog -S Version) && \
	mkdir -p "$(DEB_AREA)/source/whirlpane-$$version" && \
	tar -C . --exclude=./.git --exclude='./build*' -cf - . | tar -C "$(DEB_AREA)/source/whirlpane-$$version" -xf - && \
	cd "$(DEB_AREA)/source" && dpkg-source -b "whirlpane-$$version" && \
	dpkg-source -x "whirlpane_$$version.dsc" build && cd build && \
		DEB_BUILD_OPTIONS="nocheck parallel=$(JOBS) $(DEB_BUILD_OPTIONS)" dpkg-buildpackage -b -us -uc
	mv "$(DEB_AREA)"/source/*.* "$(DEB_AREA)/"
	rm -rf "$(DEB_AREA)/source"
	lintian --fail-on error,warning --show-overrides "$(DEB_AREA)"/whirlpane_*.deb
	@echo "Built $$(ls "$(DEB_AREA)"/whirlpane_*.deb)"

# The package of the Debian release DIST (bookworm or trixie) built from the source package
# twice in clean systems of that release with only its build dependencies, the two compared
# to the bit, checked by that release's lintian, then installed in a third, tested with its
# own tests (debian/tests) and purged. Into build-distro/DIST/deb. Needs root.
distro-deb:
	scripts/install-deps.sh distro
	scripts/distro-deb.sh "$(DIST)" "$(JOBS)"

# The README's two commands, `make test` and `make run`, in a clean minimal system of the
# Debian release DIST (bookworm or trixie), made with debootstrap under build-distro (kept
# there for the next run) with the tree as it is copied in. Needs root.
distro-check:
	scripts/install-deps.sh distro
	scripts/distro-check.sh "$(DIST)" "$(JOBS)"

clean:
	rm -rf build build-asan build-tsan build-bench build-fuzz build-distro
