# The pictures of the windows (toolbar images, offer pictures, link image variants): the PNG files
# in resources/pictures are compiled into the window library as byte arrays. The same file, run
# with `cmake -P`, writes the generated source. tools/makepictures.cpp draws the PNG files.
if(CMAKE_SCRIPT_MODE_FILE)
  # Script mode: -DPICTURE_DIR=... -DOUTPUT=...
  file(GLOB pictures ${PICTURE_DIR}/*.png)
  list(SORT pictures)
  set(body "// Generated from resources/pictures; do not edit.\n#include \"ui/picturedata.h\"\n\nnamespace {\n")
  set(table "")
  set(index 0)
  foreach(picture IN LISTS pictures)
    get_filename_component(name ${picture} NAME)
    file(READ ${picture} hex HEX)
    string(LENGTH "${hex}" hexLength)
    math(EXPR size "${hexLength} / 2")
    string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
    string(REGEX REPLACE "(0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,)" "\\1\n" bytes "${bytes}")
    string(APPEND body "const unsigned char picture${index}[] = {\n${bytes}\n};\n")
    string(APPEND table "    {\"${name}\", picture${index}, ${size}},\n")
    math(EXPR index "${index} + 1")
  endforeach()
  string(APPEND body "} // namespace\n\nconst PictureBlob kPictureBlobs[] = {\n${table}};\nconst int kPictureBlobCount = ${index};\n")
  file(WRITE ${OUTPUT}.tmp "${body}")
  file(COPY_FILE ${OUTPUT}.tmp ${OUTPUT} ONLY_IF_DIFFERENT)
  file(REMOVE ${OUTPUT}.tmp)
  return()
endif()

file(GLOB SONIVEX_PICTURE_FILES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/resources/pictures/*.png)
set(SONIVEX_PICTURE_SOURCE ${CMAKE_BINARY_DIR}/generated/picturedata.cpp)
add_custom_command(
  OUTPUT ${SONIVEX_PICTURE_SOURCE}
  COMMAND ${CMAKE_COMMAND} -DPICTURE_DIR=${CMAKE_SOURCE_DIR}/resources/pictures
          -DOUTPUT=${SONIVEX_PICTURE_SOURCE} -P ${CMAKE_CURRENT_LIST_FILE}
  DEPENDS ${SONIVEX_PICTURE_FILES} ${CMAKE_CURRENT_LIST_FILE}
  COMMENT "Embedding the pictures"
  VERBATIM)
list(APPEND SONIVEX_UI_GENERATED_SOURCES ${SONIVEX_PICTURE_SOURCE})

# The drawing program; built only on request (it is not needed to build Sonivex).
add_executable(sonivex_makepictures EXCLUDE_FROM_ALL ${CMAKE_SOURCE_DIR}/tools/makepictures.cpp)
target_link_libraries(sonivex_makepictures PRIVATE Qt6::Gui)
