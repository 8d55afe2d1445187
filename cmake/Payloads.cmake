# The encoder and validator programs travel inside Sonivex, zlib-compressed, and are written into
# the data folder as "Encoder.exe" and "Validator.exe" at start. By default they are the programs of
# the Debian packages lame and mp3val; name other builds with these cache variables.
find_program(SONIVEX_ENCODER_PROGRAM NAMES lame DOC "Encoder program stored in Sonivex")
find_program(SONIVEX_VALIDATOR_PROGRAM NAMES mp3val DOC "Validator program stored in Sonivex")
foreach(var SONIVEX_ENCODER_PROGRAM SONIVEX_VALIDATOR_PROGRAM)
  if(NOT ${var} OR NOT EXISTS "${${var}}")
    message(FATAL_ERROR "${var} not found: install the lame and mp3val packages (scripts/setup) "
                        "or set ${var} to the program to store.")
  endif()
endforeach()

add_executable(sonivex_payloadembed ${CMAKE_CURRENT_LIST_DIR}/../tools/payloadembed.cpp)
target_link_libraries(sonivex_payloadembed PRIVATE ZLIB::ZLIB Qt6::Core)

foreach(payload Encoder Validator)
  string(TOUPPER ${payload} upper)
  set(input "${SONIVEX_${upper}_PROGRAM}")
  string(TOLOWER ${payload} lower)
  set(output ${CMAKE_BINARY_DIR}/generated/${lower}payload.cpp)
  add_custom_command(
    OUTPUT ${output}
    COMMAND sonivex_payloadembed "${input}" ${output} ${payload}PayloadData
    DEPENDS sonivex_payloadembed "${input}"
    COMMENT "Storing ${input} as the ${lower} payload"
    VERBATIM)
  list(APPEND SONIVEX_GENERATED_SOURCES ${output})
endforeach()
