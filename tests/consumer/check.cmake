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
    -DDRIFTPANE_BUILD_DEMO=OFF -DDRIFTPANE_BUILD_TESTS=OFF -DDRIFTPANE_BUILD_BENCHMARKS=OFF
    -DDRIFTPANE_BUILD_EXAMPLES=OFF -DDRIFTPANE_BUILD_DESIGNER_PLUGIN=OFF -DDRIFTPANE_BUILD_DOCS=OFF)
  include(ProcessorCount)
  ProcessorCount(cores)
  if(cores LESS 1)
    set(cores 1)
  endif()
  run("building the ${KIND} library" ${CMAKE_COMMAND} --build ${library_build} --target driftpane --parallel ${cores})
endif()
run("installing" ${CMAKE_COMMAND} --install ${library_build} --prefix ${prefix})

# The installed layout: <driftpane/...> headers under include/ (and the
# earlier "host/canvas.h" forms under include/driftpane/compat), no test
# hooks, no demonstration classes, no private headers.
foreach(header driftpane/driftpane.h driftpane/version.h driftpane/driftpane_export.h driftpane/qt/driftpaneobject.h
               driftpane/qt/qtinterop.h driftpane/qt/driftpanewidget.h driftpane/compat/host/canvas.h
               driftpane/compat/geometry/doublerect.h driftpane/compat/scroller/scroller.h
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

# The Qt Designer plugin of a build that made one is installed into Qt's
# designer plugin folder under the prefix.
if(library_build STREQUAL BUILD_DIR AND EXISTS ${BUILD_DIR}/src/designer/designer)
  file(GLOB_RECURSE plugins ${prefix}/libdriftpane_designer.so)
  if(NOT plugins MATCHES "/plugins/designer/libdriftpane_designer\\.so")
    message(FATAL_ERROR "the Qt Designer plugin is not installed into a designer plugin folder")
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
set(consumer_output "${run_output}")
if(want_shared)
  # It runs with the installed shared library, found through its RUNPATH.
  run("listing the consumer's libraries" ldd ${WORK_DIR}/build/consumer)
  if(NOT run_output MATCHES "${prefix}/lib[^/]*/libdriftpane\\.so")
    message(FATAL_ERROR "the consumer does not use the installed shared library:\n${run_output}")
  endif()
endif()

# Code written for the earlier include root ("host/canvas.h",
# "geometry/doublerect.h", "scroller/scroller.h", ...) compiles and runs, and
# so does <driftpane/host/canvas.h>.
run("configuring the consumer of the earlier include forms" ${CMAKE_COMMAND} -S ${CONSUMER_DIR}/legacy
  -B ${WORK_DIR}/legacy -G ${GENERATOR} -DCMAKE_CXX_COMPILER=${COMPILER} -DCMAKE_PREFIX_PATH=${prefix})
run("building the consumer of the earlier include forms" ${CMAKE_COMMAND} --build ${WORK_DIR}/legacy)
run("running the consumer of the earlier include forms" ${WORK_DIR}/legacy/legacy)
if(NOT run_output MATCHES "ok")
  message(FATAL_ERROR "the consumer of the earlier include forms did not finish: ${run_output}")
endif()

# The same consumer built with the compiler alone, from what
# `pkg-config --cflags --libs driftpane` says (with --static for the static
# library, whose Qt libraries come through Requires).
file(GLOB pc_files ${prefix}/lib*/pkgconfig/driftpane.pc ${prefix}/lib*/*/pkgconfig/driftpane.pc)
if(NOT pc_files)
  message(FATAL_ERROR "driftpane.pc is not installed")
endif()
list(GET pc_files 0 pc_file)
get_filename_component(pc_dir ${pc_file} DIRECTORY)
get_filename_component(cmake_package_dir ${pc_dir}/../cmake/Driftpane ABSOLUTE)
if(NOT EXISTS ${cmake_package_dir}/DriftpaneConfig.cmake)
  message(FATAL_ERROR "driftpane.pc is not installed beside the CMake package")
endif()
set(ENV{PKG_CONFIG_PATH} ${pc_dir})
set(pc_static)
if(NOT want_shared)
  set(pc_static --static)
endif()
run("asking pkg-config" pkg-config ${pc_static} --cflags --libs driftpane)
separate_arguments(pc_flags UNIX_COMMAND "${run_output}")
run("building the consumer with pkg-config" ${COMPILER} ${CONSUMER_DIR}/main.cpp ${pc_flags}
  -o ${WORK_DIR}/consumer-pkg-config)
set(ENV{LD_LIBRARY_PATH} "${pc_dir}/..")
run("running the consumer built with pkg-config" ${WORK_DIR}/consumer-pkg-config)
if(NOT run_output MATCHES "ok")
  message(FATAL_ERROR "the consumer built with pkg-config did not finish: ${run_output}")
endif()
if(want_shared)
  run("listing the pkg-config consumer's libraries" ldd ${WORK_DIR}/consumer-pkg-config)
  if(NOT run_output MATCHES "libdriftpane\\.so")
    message(FATAL_ERROR "the consumer built with pkg-config does not use the shared library:\n${run_output}")
  endif()
endif()
set(ENV{LD_LIBRARY_PATH} "")

# The shared library exports its public interface only: every symbol it
# defines belongs to the namespaces driftpane, host or Vantry, and none to
# the parts that stay inside (the Qt side of pictures and graphics, the
# services, the canvas widget, the clip scope, the accessibility bridge).
# Beside them are only the standard library's template instances that the
# interface's types bring (weak symbols, merged with the program's own) and
# the linker's markers.
if(want_shared)
  list(GET sonames 0 soname)
  run("listing the exported symbols" nm -D --defined-only -C ${soname})
  string(REPLACE ";" "," symbols "${run_output}")
  string(REPLACE "\n" ";" symbols "${symbols}")
  set(foreign)
  set(internal)
  set(count 0)
  foreach(line IN LISTS symbols)
    if(NOT line MATCHES "^[0-9a-f]+ ([A-Za-z]) (.+)$")
      continue()
    endif()
    set(type "${CMAKE_MATCH_1}")
    set(name "${CMAKE_MATCH_2}")
    math(EXPR count "${count} + 1")
    string(REGEX REPLACE "^((vtable|typeinfo|typeinfo name|VTT|guard variable|construction vtable) for |(non-)?virtual thunk to )" "" bare "${name}")
    if(bare MATCHES "^(driftpane|host|Vantry)::")
      if(bare MATCHES "host::qt::|::Impl::|Services|services\\(|WaitForBackgroundWork|ClipScope|CanvasWidget|accessibility|anonymous namespace")
        list(APPEND internal "${name}")
      endif()
    elseif(name MATCHES "^(__bss_start|_edata|_end)$")
    elseif(NOT (type MATCHES "^[VWuvw]$" AND bare MATCHES "(^|[ >])(std|__gnu_cxx)::"))
      list(APPEND foreign "${type} ${name}")
    endif()
  endforeach()
  if(count LESS 50)
    message(FATAL_ERROR "only ${count} exported symbols found in ${soname}:\n${run_output}")
  endif()
  if(foreign OR internal)
    list(JOIN foreign "\n  " foreign_text)
    list(JOIN internal "\n  " internal_text)
    message(FATAL_ERROR "${soname} exports more than its interface.\nOutside the library's namespaces:\n  ${foreign_text}\nInternal:\n  ${internal_text}")
  endif()
endif()
message(STATUS "${consumer_output}")
