# What "cmake --install" puts where, by the file system hierarchy (PREFIX is /usr for the
# package): the programs in PREFIX/bin; their data files in PREFIX/share/quinceweb, where a
# program in PREFIX/bin finds them (the help library, the user's guide, the viewer's images,
# the start page and the page icons that each user's HTML folder is made from, and the
# installer's distribution files); the manual pages, the desktop entry, the AppStream data,
# the icons, the user unit of the service, bash completion and the documents.
set(QUINCE_PROGRAMS qweb qwebgen kexnote vovevare kexbuild qview qprf bakepods qweb-install
    iqweb quince-cmd)
install(TARGETS ${QUINCE_PROGRAMS} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

set(QUINCE_DATA ${PROJECT_SOURCE_DIR}/data)
set(QUINCE_DATA_DIR ${CMAKE_INSTALL_DATADIR}/quinceweb)
install(DIRECTORY ${QUINCE_DATA}/help/QWEB.HLP ${QUINCE_DATA}/help/QWEBMAN.INF
        DESTINATION ${QUINCE_DATA_DIR})
install(FILES ${QUINCE_DATA}/GRAPHICS/Meet.GIF DESTINATION ${QUINCE_DATA_DIR}/QWEBRES RENAME QWEB.GIF)
install(FILES ${QUINCE_DATA}/GRAPHICS/Appt.GIF DESTINATION ${QUINCE_DATA_DIR}/QWEBRES RENAME DROP1.GIF)
install(FILES ${QUINCE_DATA}/GRAPHICS/Note.GIF DESTINATION ${QUINCE_DATA_DIR}/QWEBRES RENAME DROP2.GIF)
install(FILES ${QUINCE_DATA}/QWEB.HTM DESTINATION ${QUINCE_DATA_DIR}/HTML)
install(DIRECTORY ${QUINCE_DATA}/GRAPHICS DESTINATION ${QUINCE_DATA_DIR}/HTML)
install(FILES ${QUINCE_DATA}/install/SAMPLE.RSP ${QUINCE_DATA}/install/STARTKEX.CMD
              ${QUINCE_DATA}/install/STOPKEX.CMD ${QUINCE_DATA}/install/README.TXT
        DESTINATION ${QUINCE_DATA_DIR})

foreach(page ${QUINCE_MAN_PAGES})
  string(REGEX REPLACE "^.*\\.([1-9])$" "\\1" section ${page})
  install(FILES ${page} DESTINATION ${CMAKE_INSTALL_MANDIR}/man${section})
endforeach()

set(QUINCE_LINUX ${QUINCE_DATA}/linux)
set(QUINCE_APP_ID org.quinceweb.QuinceWeb)
install(FILES ${QUINCE_LINUX}/${QUINCE_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_BINARY_DIR}/linux/${QUINCE_APP_ID}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
foreach(size 16 22 24 32 48 64 128 256)
  install(FILES ${QUINCE_LINUX}/icons/${size}x${size}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
          RENAME ${QUINCE_APP_ID}.png)
endforeach()
install(FILES ${QUINCE_LINUX}/icons/${QUINCE_APP_ID}.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
# systemd looks for user units in PREFIX/lib/systemd/user, not in the multiarch libdir. The
# unit names the service's program by its full path, in the prefix given to the install
# ("cmake --install --prefix /usr"), not the one the build was configured with.
install(CODE "
  set(QUINCE_INSTALL_BINDIR \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}\")
  configure_file(\"${QUINCE_LINUX}/quinceweb.service.in\"
                 \"${CMAKE_BINARY_DIR}/linux/quinceweb.service\" @ONLY)
  file(INSTALL DESTINATION \"\${CMAKE_INSTALL_PREFIX}/lib/systemd/user\" TYPE FILE
       FILES \"${CMAKE_BINARY_DIR}/linux/quinceweb.service\")
")
install(FILES ${QUINCE_LINUX}/completions/kexnote ${QUINCE_LINUX}/completions/qwebgen
        DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions)
install(FILES ${QUINCE_LINUX}/copyright ${CMAKE_BINARY_DIR}/linux/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/quinceweb)
