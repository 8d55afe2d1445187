# Text tables: the packer turns the text sources of resources/texts into scrambled, compressed
# containers and writes them, with the program icon whose bytes make their key, as C++ arrays. From
# the names files it writes textids.h, the names (TextId::..., InfoId::...) the code reaches the
# entries by, into a folder of its own that every layer sees (SONIVEX_TEXT_IDS_DIR).

# Draws the program icon; run `cmake --build build --target sonivex_icon` after changing the
# drawing, then commit the files it writes to resources/pictures.
add_executable(sonivex_iconmaker ${CMAKE_SOURCE_DIR}/tools/iconmaker/main.cpp)
target_link_libraries(sonivex_iconmaker PRIVATE Qt6::Gui)
add_custom_target(sonivex_icon
  COMMAND ${CMAKE_COMMAND} -E env ASAN_OPTIONS=detect_leaks=0
          $<TARGET_FILE:sonivex_iconmaker> ${CMAKE_SOURCE_DIR}/resources/pictures
  DEPENDS sonivex_iconmaker
  COMMENT "Drawing the program icon into resources/pictures")

add_executable(sonivex_textpack
  ${CMAKE_SOURCE_DIR}/tools/textpack/main.cpp
  ${CMAKE_SOURCE_DIR}/tools/textpack/textsource.cpp
  ${CMAKE_SOURCE_DIR}/src/platform/istf.cpp)
target_include_directories(sonivex_textpack PRIVATE ${CMAKE_SOURCE_DIR}/src)
target_link_libraries(sonivex_textpack PRIVATE Qt6::Core ZLIB::ZLIB)

# Language order of the text containers (the language index selects one).
set(SONIVEX_LANGUAGES de et en es fr ko it nl pt ru sr sv tr)
set(text_dir ${CMAKE_SOURCE_DIR}/resources/texts)
set(text_sources)
foreach(language IN LISTS SONIVEX_LANGUAGES)
  list(APPEND text_sources ${text_dir}/${language}.txt)
endforeach()
set(program_icon ${CMAKE_SOURCE_DIR}/resources/pictures/sonivex.ico)
set(SONIVEX_TEXT_IDS_DIR ${CMAKE_BINARY_DIR}/generated/textids)
file(MAKE_DIRECTORY ${SONIVEX_TEXT_IDS_DIR})

add_custom_command(
  OUTPUT ${CMAKE_BINARY_DIR}/generated/textdata.cpp ${CMAKE_BINARY_DIR}/generated/textdata.h
         ${SONIVEX_TEXT_IDS_DIR}/textids.h
  COMMAND ${CMAKE_COMMAND} -E env ASAN_OPTIONS=detect_leaks=0
          $<TARGET_FILE:sonivex_textpack>
          --icon ${program_icon} --info ${text_dir}/info.txt --english ${text_dir}/en.txt
          --names ${text_dir}/names.txt --info-names ${text_dir}/infonames.txt
          --out ${CMAKE_BINARY_DIR}/generated --ids-out ${SONIVEX_TEXT_IDS_DIR} ${text_sources}
  DEPENDS sonivex_textpack ${program_icon} ${text_dir}/info.txt ${text_dir}/names.txt
          ${text_dir}/infonames.txt ${text_sources}
  COMMENT "Packing the text tables"
  VERBATIM)
add_custom_target(sonivex_texts DEPENDS ${CMAKE_BINARY_DIR}/generated/textdata.cpp
                                        ${SONIVEX_TEXT_IDS_DIR}/textids.h)

list(APPEND SONIVEX_GENERATED_SOURCES ${CMAKE_BINARY_DIR}/generated/textdata.cpp)
list(APPEND SONIVEX_GENERATED_DEPENDS sonivex_texts)
