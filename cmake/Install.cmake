# What `cmake --install` puts in place: the two programs, the desktop entry with its icon, MIME
# addition and AppStream metainfo, and the manual pages.
include(GNUInstallDirs)

set(SONIVEX_APP_ID org.example.Sonivex)
set(desktop_dir ${CMAKE_SOURCE_DIR}/packaging)

install(TARGETS sonivex sonivex-cli RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

install(FILES ${desktop_dir}/sonivex.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${desktop_dir}/sonivex-mime.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages
        RENAME sonivex.xml)

foreach(size 16 22 24 32 48 64 128 256)
  install(FILES ${CMAKE_SOURCE_DIR}/resources/pictures/sonivex-${size}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps RENAME sonivex.png)
endforeach()

# The release the metainfo names is the version and date the program itself shows.
file(STRINGS ${CMAKE_SOURCE_DIR}/resources/texts/info.txt info_version REGEX "^4\t")
file(STRINGS ${CMAKE_SOURCE_DIR}/resources/texts/info.txt info_date REGEX "^5\t")
string(REGEX REPLACE "^4\t" "" SONIVEX_RELEASE_VERSION "${info_version}")
string(REGEX REPLACE "^5\t" "" SONIVEX_RELEASE_DATE "${info_date}")
set(metainfo ${CMAKE_BINARY_DIR}/packaging/${SONIVEX_APP_ID}.metainfo.xml)
configure_file(${desktop_dir}/${SONIVEX_APP_ID}.metainfo.xml.in ${metainfo} @ONLY)
install(FILES ${metainfo} DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

# Manual pages, compressed as Debian keeps them.
set(man_pages)
foreach(page sonivex sonivex-cli)
  set(source ${CMAKE_BINARY_DIR}/packaging/${page}.1)
  configure_file(${desktop_dir}/man/${page}.1.in ${source} @ONLY)
  add_custom_command(OUTPUT ${source}.gz
                     COMMAND gzip -9 -n -k -f ${source}
                     DEPENDS ${source}
                     COMMENT "Compressing the manual page ${page}.1"
                     VERBATIM)
  list(APPEND man_pages ${source}.gz)
endforeach()
add_custom_target(sonivex_manpages ALL DEPENDS ${man_pages})
install(FILES ${man_pages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
