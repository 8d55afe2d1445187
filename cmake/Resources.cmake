# Data compiled into the program. Each included file appends the generated C++ sources it makes to
# SONIVEX_GENERATED_SOURCES (core) or SONIVEX_UI_GENERATED_SOURCES (windows), and the custom targets
# that make them to SONIVEX_GENERATED_DEPENDS.
set(SONIVEX_GENERATED_SOURCES)
set(SONIVEX_UI_GENERATED_SOURCES)
set(SONIVEX_GENERATED_DEPENDS)
file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/generated)
include(${CMAKE_CURRENT_LIST_DIR}/Texts.cmake OPTIONAL)
if(SONIVEX_BUNDLE_TOOLS)
  include(${CMAKE_CURRENT_LIST_DIR}/Payloads.cmake OPTIONAL)
endif()
include(${CMAKE_CURRENT_LIST_DIR}/Pictures.cmake OPTIONAL)
