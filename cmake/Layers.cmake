# Checks that the core's layers hold: for each library, a file of its own that includes a header
# of a folder above it must fail to compile. Each probe is built only by its test.
set(SONIVEX_LAYER_PROBES
  "platform analysis/frameheader.h"
  "analysis encoder/encodersettings.h"
  "encoder settings/presets.h"
  "settings joblist/joblist.h"
  "joblist batch/batchworker.h"
  "batch shell/program.h"
  "batch ui/mainwindow.h"
  "shell batch/batchworker.h")
foreach(probe IN LISTS SONIVEX_LAYER_PROBES)
  separate_arguments(probe)
  list(GET probe 0 layer)
  list(GET probe 1 header)
  get_filename_component(above ${header} DIRECTORY)
  set(name sonivex_layerprobe_${layer}_${above})
  set(source ${CMAKE_BINARY_DIR}/layerprobes/${layer}_${above}.cpp)
  file(CONFIGURE OUTPUT ${source} CONTENT "#include \"${header}\"\n")
  add_library(${name} OBJECT EXCLUDE_FROM_ALL ${source})
  set_target_properties(${name} PROPERTIES AUTOMOC OFF)
  target_link_libraries(${name} PRIVATE sonivex_${layer})
  string(REPLACE "." "\\." header_pattern ${header})
  add_test(NAME layers.${layer}_cannot_include_${above}
    COMMAND ${CMAKE_COMMAND} --build ${CMAKE_BINARY_DIR} --target ${name})
  # The failure must be the missing header, not some other build fault.
  set_tests_properties(layers.${layer}_cannot_include_${above} PROPERTIES
    PASS_REGULAR_EXPRESSION "${header_pattern}.*(No such file|not found)"
    RESOURCE_LOCK sonivex_build_tree)
endforeach()
