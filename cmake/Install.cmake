# What `make install` puts where (PREFIX and DESTDIR apply as usual; XScreenSaver's folders
# are where Debian's XScreenSaver looks, whatever the prefix):
#   bin/whirlpane                           the command
#   lib/whirlpane/                          the platform library and the add-on
#   /usr/libexec/xscreensaver/whirlpane     the hack: a link to the command
#   /usr/share/xscreensaver/config/         whirlpane.xml, its settings dialog
#   share/man/man6/whirlpane.6, share/applications/whirlpane.desktop, share/icons/hicolor/...
#   the installing user's screen-saver folder: the add-on again, as the hosts load it
include(GNUInstallDirs)

set(WHIRLPANE_LIBRARY_DIR ${CMAKE_INSTALL_LIBDIR}/whirlpane)
set(WHIRLPANE_XSCREENSAVER_HACKS /usr/libexec/xscreensaver CACHE PATH "XScreenSaver's hacks folder")
set(WHIRLPANE_XSCREENSAVER_CONFIG /usr/share/xscreensaver/config CACHE PATH
    "XScreenSaver's folder of settings dialogs")

# Installed programs find the platform library in the library folder.
set_target_properties(whirlpane Whirlpane PROPERTIES
    INSTALL_RPATH ${CMAKE_INSTALL_PREFIX}/${WHIRLPANE_LIBRARY_DIR})

install(TARGETS whirlpane RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(TARGETS whirlpane-platform LIBRARY DESTINATION ${WHIRLPANE_LIBRARY_DIR})
install(TARGETS Whirlpane LIBRARY DESTINATION ${WHIRLPANE_LIBRARY_DIR})
install(FILES dist/whirlpane.xml DESTINATION ${WHIRLPANE_XSCREENSAVER_CONFIG})
install(FILES dist/whirlpane.6 DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
install(FILES dist/whirlpane.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)

# The hack is the command itself, under XScreenSaver's name for it.
install(CODE "
    set(hack \"\$ENV{DESTDIR}${WHIRLPANE_XSCREENSAVER_HACKS}/whirlpane\")
    file(MAKE_DIRECTORY \"\$ENV{DESTDIR}${WHIRLPANE_XSCREENSAVER_HACKS}\")
    file(CREATE_LINK \"${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/whirlpane\" \"\${hack}\" SYMBOLIC)
    list(APPEND CMAKE_INSTALL_MANIFEST_FILES \"${WHIRLPANE_XSCREENSAVER_HACKS}/whirlpane\")
    message(STATUS \"Installing: \${hack}\")
")

# The installing user's screen-saver folder, under the boot folder.
install(CODE "
    if(DEFINED ENV{XDG_DATA_HOME} AND \"\$ENV{XDG_DATA_HOME}\" MATCHES \"^/\")
        set(data \"\$ENV{XDG_DATA_HOME}\")
    elseif(\"\$ENV{HOME}\" MATCHES \"^/.\")
        set(data \"\$ENV{HOME}/.local/share\")
    else()
        # Never a folder below / or the current one: the system's add-on serves this user.
        set(data \"\")
        message(STATUS \"Not installing into a screen-saver folder: HOME is not an absolute path\")
    endif()
    if(data)
        # file(INSTALL) puts DESTDIR in front of the folder itself.
        set(folder \"\${data}/whirlpane/boot/home/config/add-ons/Screen Savers\")
        file(INSTALL \"\$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/${WHIRLPANE_LIBRARY_DIR}/Whirlpane\"
            DESTINATION \"\${folder}\" USE_SOURCE_PERMISSIONS)
    endif()
")

# The add-on's own icons, exported from the built file, for the desktop entry.
install(FILES ${CMAKE_BINARY_DIR}/icons/whirlpane-32.png
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/32x32/apps RENAME whirlpane.png)
install(FILES ${CMAKE_BINARY_DIR}/icons/whirlpane-16.png
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/16x16/apps RENAME whirlpane.png)
