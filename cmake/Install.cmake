# What `make install` and the package put where (PREFIX and DESTDIR apply as usual;
# XScreenSaver's folders are where Debian's XScreenSaver looks, whatever the prefix). Nothing
# goes into any home: the command finds the add-on in the library folder.
#   bin/whirlpane                                the command
#   lib/whirlpane/ (lib/<triplet>/whirlpane/)    the platform library and the add-on
#   /usr/libexec/xscreensaver/whirlpane          the hack: a link to the command
#   /usr/share/xscreensaver/config/whirlpane.xml its settings dialog
#   share/applications/screensavers/whirlpane.desktop   the theme MATE's and GNOME's savers read
#   share/man/man6/whirlpane.6, share/applications/whirlpane.desktop, share/icons/hicolor/...
#   share/metainfo/org.example.whirlpane.metainfo.xml   what software centres show
set(WHIRLPANE_XSCREENSAVER_HACKS /usr/libexec/xscreensaver CACHE PATH "XScreenSaver's hacks folder")
set(WHIRLPANE_XSCREENSAVER_CONFIG /usr/share/xscreensaver/config CACHE PATH
    "XScreenSaver's folder of settings dialogs")
set(WHIRLPANE_THEMES_DIR ${CMAKE_INSTALL_DATADIR}/applications/screensavers)
set(WHIRLPANE_ICONS_DIR ${CMAKE_INSTALL_DATADIR}/icons/hicolor)

# Every folder the rules below install into. Before anything is installed, those of them (and
# of their parents) that do not exist yet are added to install_folders.txt in the build tree,
# so that `make uninstall` removes the ones it leaves empty, and only those.
set(WHIRLPANE_INSTALL_FOLDERS
    ${CMAKE_INSTALL_BINDIR} ${WHIRLPANE_LIBRARY_DIR} ${WHIRLPANE_XSCREENSAVER_HACKS}
    ${WHIRLPANE_XSCREENSAVER_CONFIG} ${CMAKE_INSTALL_MANDIR}/man6
    ${CMAKE_INSTALL_DATADIR}/applications ${CMAKE_INSTALL_DATADIR}/metainfo ${WHIRLPANE_THEMES_DIR}
    ${WHIRLPANE_ICONS_DIR}/32x32/apps ${WHIRLPANE_ICONS_DIR}/16x16/apps)
list(TRANSFORM WHIRLPANE_INSTALL_FOLDERS PREPEND "\"")
list(TRANSFORM WHIRLPANE_INSTALL_FOLDERS APPEND "\"")
list(JOIN WHIRLPANE_INSTALL_FOLDERS " " whirlpane_quoted_folders)
install(CODE "
    set(record \"${CMAKE_BINARY_DIR}/install_folders.txt\")
    set(made \"\")
    if(EXISTS \"\${record}\")
        file(STRINGS \"\${record}\" made)
    endif()
    foreach(folder IN ITEMS ${whirlpane_quoted_folders})
        if(NOT IS_ABSOLUTE \"\${folder}\")
            set(folder \"\${CMAKE_INSTALL_PREFIX}/\${folder}\")
        endif()
        cmake_path(NORMAL_PATH folder)
        string(REGEX REPLACE \"/+$\" \"\" folder \"\${folder}\")
        while(NOT folder STREQUAL \"\" AND NOT IS_DIRECTORY \"\$ENV{DESTDIR}\${folder}\")
            list(APPEND made \"\${folder}\")
            string(REGEX REPLACE \"/[^/]*$\" \"\" folder \"\${folder}\")
        endwhile()
    endforeach()
    list(REMOVE_DUPLICATES made)
    list(JOIN made \"\\n\" lines)
    file(WRITE \"\${record}\" \"\${lines}\")
")

# Installed programs find the platform library in the library folder.
set_target_properties(whirlpane Whirlpane PROPERTIES
    INSTALL_RPATH ${WHIRLPANE_FULL_LIBRARY_DIR})

install(TARGETS whirlpane RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# Only the file by its versioned name: the unversioned link is for linking, which is done here.
install(TARGETS whirlpane-platform LIBRARY DESTINATION ${WHIRLPANE_LIBRARY_DIR} NAMELINK_SKIP)
install(TARGETS whirlpane-window-loader LIBRARY DESTINATION ${WHIRLPANE_LIBRARY_DIR})
# The add-on also runs as a program (the launcher), so it is executable.
install(TARGETS Whirlpane LIBRARY DESTINATION ${WHIRLPANE_LIBRARY_DIR}
    PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
        WORLD_READ WORLD_EXECUTE)
install(FILES dist/whirlpane.xml DESTINATION ${WHIRLPANE_XSCREENSAVER_CONFIG})
# The man page names the version and the installed add-on.
configure_file(dist/whirlpane.6 ${CMAKE_BINARY_DIR}/whirlpane.6 @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/whirlpane.6 DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
install(FILES dist/whirlpane.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES dist/whirlpane.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo
    RENAME org.example.whirlpane.metainfo.xml)
install(FILES dist/whirlpane-theme.desktop DESTINATION ${WHIRLPANE_THEMES_DIR}
    RENAME whirlpane.desktop)

# The hack is the command itself, under XScreenSaver's name for it.
install(CODE "
    set(hack \"\$ENV{DESTDIR}${WHIRLPANE_XSCREENSAVER_HACKS}/whirlpane\")
    file(MAKE_DIRECTORY \"\$ENV{DESTDIR}${WHIRLPANE_XSCREENSAVER_HACKS}\")
    file(CREATE_LINK \"${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/whirlpane\" \"\${hack}\" SYMBOLIC)
    list(APPEND CMAKE_INSTALL_MANIFEST_FILES \"${WHIRLPANE_XSCREENSAVER_HACKS}/whirlpane\")
    message(STATUS \"Installing: \${hack}\")
")

# The add-on's own icons, exported from the built file, for the desktop entry.
install(FILES ${CMAKE_BINARY_DIR}/icons/whirlpane-32.png
    DESTINATION ${WHIRLPANE_ICONS_DIR}/32x32/apps RENAME whirlpane.png)
install(FILES ${CMAKE_BINARY_DIR}/icons/whirlpane-16.png
    DESTINATION ${WHIRLPANE_ICONS_DIR}/16x16/apps RENAME whirlpane.png)
