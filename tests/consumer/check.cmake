# Installs the library of kind KIND (static or shared) into a scratch prefix,
# then configures, builds and runs the consumer program against it with
# find_package(Driftpane), at the compiler's default language standard.
# The build in BUILD_DIR is installed when it is of that kind; otherwise the
# library alone is built from SOURCE_DIR first.
cmake_minimum_required(VERSION 3.25)
file(REMOVE_RECURSE ${WORK_DIR})
set(prefix ${WORK_DIR}/prefix)

function(run what)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(rc)
    message(FATAL_ERROR "${what} failed (${rc}):\n${out}\n${err}")
  endif()
  set(run_output "${out}" PARENT_SCOPE)
endfunction()

set(launcher)
if(LAUNCHER)
  set(launcher -DCMAKE_CXX_COMPILER_LAUNCHER=${LAUNCHER})
endif()

if(KIND STREQUAL "shared")
  set(want_shared ON)
else()
  set(want_shared OFF)
endif()
if((want_shared AND BUILD_SHARED) OR (NOT want_shared AND NOT BUILD_SHARED))
  set(library_build ${BUILD_DIR})
else()
  set(library_build ${WORK_DIR}/library)
  run("configuring the ${KIND} library" ${CMAKE_COMMAND} -S ${SOURCE_DIR} -B ${library_build} -G ${GENERATOR}
    -DCMAKE_CXX_COMPILER=${COMPILER} ${launcher} -DBUILD_SHARED_LIBS=${want_shared}
    -DDRIFTPANE_BUILD_DEMO=OFF -DDRIFTPANE_BUILD_TESTS=OFF -DDRIFTPANE_BUILD_BENCHMARKS=OFF)
  run("building the ${KIND} library" ${CMAKE_COMMAND} --build ${library_build} --target driftpane)
endif()
run("installing" ${CMAKE_COMMAND} --install ${library_build} --prefix ${prefix})

# The installed layout: <driftpane/...> headers under include/, no test hooks,
# no demonstration classes, no private headers.
foreach(header driftpane/driftpane.h driftpane/version.h driftpane/driftpane_export.h driftpane/qt/driftpaneobject.h
)
  if(NOT EXISTS ${prefix}/include/${header})
    message(FATAL_ERROR "${header} is not installed")
  endif()
endforeach()
file(GLOB_RECURSE installed RELATIVE ${prefix}/include ${prefix}/include/*)
foreach(header ${installed})
  if(NOT header MATCHES "^driftpane/")
    message(FATAL_ERROR "${header} is installed outside include/driftpane")
  endif()
  if(header MATCHES "dragables|services\\.h|_p\\.h")
    message(FATAL_ERROR "${header} is installed but is not part of the library's interface")
  endif()
  file(READ ${prefix}/include/${header} text)
  if(text MATCHES "class VirtualClock|SetServices\\(")
    message(FATAL_ERROR "${header} installs a test hook")
  endif()
endforeach()
if(want_shared)
  file(GLOB sonames ${prefix}/lib*/libdriftpane.so.*)
  if(NOT sonames)
    message(FATAL_ERROR "no versioned shared library was installed")
  endif()
else()
  file(GLOB archives ${prefix}/lib*/libdriftpane.a)
  if(NOT archives)
    message(FATAL_ERROR "no static library was installed")
  endif()
endif()

run("configuring the consumer" ${CMAKE_COMMAND} -S ${CONSUMER_DIR} -B ${WORK_DIR}/build -G ${GENERATOR}
  -DCMAKE_CXX_COMPILER=${COMPILER} -DCMAKE_PREFIX_PATH=${prefix})
run("building the consumer" ${CMAKE_COMMAND} --build ${WORK_DIR}/build)
set(ENV{QT_QPA_PLATFORM} offscreen)
set(ENV{LD_LIBRARY_PATH} "")
run("running the consumer" ${WORK_DIR}/build/consumer)
if(NOT run_output MATCHES "ok")
  message(FATAL_ERROR "the consumer did not finish: ${run_output}")
endif()
if(want_shared)
  # It runs with the installed shared library, found through its RUNPATH.
  run("listing the consumer's libraries" ldd ${WORK_DIR}/build/consumer)
  if(NOT run_output MATCHES "${prefix}/lib[^/]*/libdriftpane\\.so")
    message(FATAL_ERROR "the consumer does not use the installed shared library:\n${run_output}")
  endif()
endif()
message(STATUS "${run_output}")
