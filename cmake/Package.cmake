# The Debian package: `cpack -G DEB` in the build folder gives sonivex_<version>_<arch>.deb.
#
# Its Depends line comes from dpkg-shlibdeps over the two programs. A build that runs the system's
# encoder and validator (SONIVEX_BUNDLE_TOOLS=OFF, the package build of scripts/package) adds the
# packages lame and mp3val. A build that carries them writes them into the data folder and runs
# them there, so the shared libraries they need (libmp3lame0 and others) come from dpkg-shlibdeps
# over the carried programs instead.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME sonivex)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The Sonivex developers")
set(CPACK_PACKAGE_CONTACT "The Sonivex developers <sonivex@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "batch re-encoder for MP3, MP2 and MP1 files")
# Every line of the long description fits 80 columns with the leading blank the control file adds.
string(CONCAT CPACK_PACKAGE_DESCRIPTION
  "Sonivex re-encodes MPEG audio files (MP1, MP2, MP3) in batches so that a\n"
  "music collection reaches a chosen bitrate or quality, usually to become\n"
  "smaller. Files, folders and M3U, M3U8 and PLS playlists fill a job list.\n"
  "Every file is re-encoded by the LAME encoder and keeps its tags,\n"
  "permissions and dates. Damaged files are repaired by MP3val first.\n"
  "The package holds the desktop program sonivex and the terminal program\n"
  "sonivex-cli.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://example.org/sonivex/")
# Qt draws nothing without a platform plugin; the X11 one is in qt6-qpa-plugins. Recommended:
# the Wayland plugin (XWayland serves otherwise), Qt's own translations for its standard buttons
# and file dialogs (English otherwise), and xdg-open, through which files, folders and web
# pages are opened.
set(SONIVEX_DEBIAN_EXTRA_DEPENDS "qt6-qpa-plugins")
if(SONIVEX_BUNDLE_TOOLS)
  set(SONIVEX_DEBIAN_SHLIBDEPS_EXTRA "-e${SONIVEX_ENCODER_PROGRAM} -e${SONIVEX_VALIDATOR_PROGRAM}")
else()
  set(SONIVEX_DEBIAN_SHLIBDEPS_EXTRA "")
  string(APPEND SONIVEX_DEBIAN_EXTRA_DEPENDS ", lame, mp3val")
endif()
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-wayland, qt6-translations-l10n, xdg-utils")

# dpkg-shlibdeps runs when the package is made, once the programs are built.
file(GENERATE OUTPUT ${CMAKE_BINARY_DIR}/SonivexPackageConfig.cmake CONTENT "
if(CPACK_GENERATOR STREQUAL \"DEB\")
  set(work \"${CMAKE_BINARY_DIR}/packaging/shlibdeps\")
  file(MAKE_DIRECTORY \"\${work}/debian\")
  file(WRITE \"\${work}/debian/control\" \"\")
  execute_process(
    COMMAND dpkg-shlibdeps -O --warnings=0
            -e$<TARGET_FILE:sonivex> -e$<TARGET_FILE:sonivex-cli> ${SONIVEX_DEBIAN_SHLIBDEPS_EXTRA}
    WORKING_DIRECTORY \"\${work}\"
    RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE errors)
  if(NOT status EQUAL 0 OR NOT output MATCHES \"^shlibs:Depends=\")
    message(FATAL_ERROR \"dpkg-shlibdeps failed: \${errors}\")
  endif()
  string(REGEX REPLACE \"^shlibs:Depends=\" \"\" output \"\${output}\")
  string(STRIP \"\${output}\" output)
  set(CPACK_DEBIAN_PACKAGE_DEPENDS \"\${output}, ${SONIVEX_DEBIAN_EXTRA_DEPENDS}\")
endif()
")
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_BINARY_DIR}/SonivexPackageConfig.cmake)
# Making the package installs what is built; it does not build the tests first.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)
include(CPack)
