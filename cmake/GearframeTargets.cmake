# Shared settings for every Gearframe target.

function(gearframe_target_settings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wshadow)
  if(GEARFRAME_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()

if(GEARFRAME_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()

# gearframe_add_library(NAME SOURCES... [DEPENDS libs...])
# One static library per module; public headers are included as "module/Header.h".
function(gearframe_add_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPENDS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC ${ARG_DEPENDS})
  gearframe_target_settings(${name})
endfunction()

# gearframe_add_test(NAME SOURCES... [LIBS libs...] [XVFB] [TIMEOUT seconds])
# A QtTest executable run by CTest headless; XVFB runs it inside a virtual X server instead of
# the offscreen platform, for tests that need real window-system behaviour.
function(gearframe_add_test name)
  cmake_parse_arguments(ARG "XVFB" "TIMEOUT" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE Qt6::Test ${ARG_LIBS})
  target_compile_definitions(${name} PRIVATE
    GEARFRAME_REAL_WORLD_DIR="${GEARFRAME_REAL_WORLD_DIR}"
    GEARFRAME_TEST_SOURCE_DIR="${CMAKE_CURRENT_SOURCE_DIR}"
    GEARFRAME_FIXTURES_DIR="${PROJECT_SOURCE_DIR}/tests/fixtures"
    GEARFRAME_BIN_DIR="${CMAKE_RUNTIME_OUTPUT_DIRECTORY}")
  gearframe_target_settings(${name})
  if(ARG_XVFB)
    add_test(NAME ${name} COMMAND xvfb-run -a -s "-screen 0 1920x1080x24" $<TARGET_FILE:${name}>)
  else()
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
  endif()
  if(ARG_TIMEOUT)
    set_tests_properties(${name} PROPERTIES TIMEOUT ${ARG_TIMEOUT})
  else()
    set_tests_properties(${name} PROPERTIES TIMEOUT 300)
  endif()
endfunction()

# Code that qmlcachegen writes for a QML module is not ours to keep warning-free.
function(gearframe_relax_generated_qml target)
  get_target_property(sources ${target} SOURCES)
  foreach(source IN LISTS sources)
    if(source MATCHES "/\\.rcc/")
      set_source_files_properties(${source} TARGET_DIRECTORY ${target}
        PROPERTIES COMPILE_OPTIONS "-Wno-shadow;-Wno-error")
    endif()
  endforeach()
endfunction()
