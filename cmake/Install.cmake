# What `cmake --install` puts in place: the two programs, the desktop entry with its icon, MIME
# addition and AppStream metainfo, the manual pages and the command's bash completion.
include(GNUInstallDirs)

set(SONIVEX_APP_ID org.example.Sonivex)
set(desktop_dir ${CMAKE_SOURCE_DIR}/packaging)

install(TARGETS sonivex sonivex-cli RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# A stripped install (the package) also drops the compiler's notes, as Debian's dh_strip does.
install(CODE "
  if(CMAKE_INSTALL_DO_STRIP)
    foreach(program sonivex sonivex-cli)
      set(file \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/\${program}\")
      execute_process(COMMAND \"${CMAKE_OBJCOPY}\" --remove-section=.comment --remove-section=.note
                              \"\${file}\" RESULT_VARIABLE status)
      if(NOT status EQUAL 0)
        message(FATAL_ERROR \"objcopy failed on \${file}\")
      endif()
    endforeach()
  endif()")

# The licence and the history, where Debian keeps them for every package: a machine-readable
# copyright file and the changelog, compressed.
set(doc_dir ${CMAKE_INSTALL_DATADIR}/doc/sonivex)
install(FILES ${desktop_dir}/copyright DESTINATION ${doc_dir})
set(changelog ${CMAKE_BINARY_DIR}/packaging/changelog.gz)
configure_file(${desktop_dir}/changelog ${CMAKE_BINARY_DIR}/packaging/changelog COPYONLY)
add_custom_command(OUTPUT ${changelog}
                   COMMAND gzip -9 -n -k -f ${CMAKE_BINARY_DIR}/packaging/changelog
                   DEPENDS ${CMAKE_BINARY_DIR}/packaging/changelog
                   COMMENT "Compressing the changelog"
                   VERBATIM)
add_custom_target(sonivex_changelog ALL DEPENDS ${changelog})
install(FILES ${changelog} DESTINATION ${doc_dir})

# Completion for bash, where the bash-completion package loads it on first use.
install(FILES ${desktop_dir}/completion/sonivex-cli
        DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions)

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

# Manual pages, compressed as Debian keeps them. What they say of the encoder and validator
# follows SONIVEX_BUNDLE_TOOLS.
if(SONIVEX_BUNDLE_TOOLS)
  set(SONIVEX_MAN_TOOLS "The encoder and validator travel inside the program and are written there as
.I Encoder.exe
and
.I Validator.exe
at every start unless a correct copy is already there.")
  set(SONIVEX_MAN_PORTABLE "The settings of a portable installation, with
.I Sonivex_Encoder.exe
and
.IR Sonivex_Validator.exe .")
else()
  set(SONIVEX_MAN_TOOLS "The encoder and validator are the system's
.BR lame (1)
and
.BR mp3val (1),
found on
.BR PATH ;
no program is written there.")
  set(SONIVEX_MAN_PORTABLE "The settings of a portable installation.")
endif()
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
