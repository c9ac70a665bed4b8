# Lays out the public headers as they are installed: <driftpane/driftpane.h>,
# <driftpane/host/canvas.h>, ... The sources include each other as
# "host/canvas.h"; the installed copies say <driftpane/host/canvas.h>, so a
# client needs only include/ on its include path. Parts of a header between
# the lines "// driftpane: not installed {" and "// driftpane: not installed }"
# (test hooks) are left out of the installed copy.
#
# driftpane_stage_headers(<staging dir> <source> <installed path> ...)
function(driftpane_stage_headers stage)
  set(pairs ${ARGN})
  file(REMOVE_RECURSE ${stage})
  set(installed driftpane/driftpane_export.h driftpane/version.h)
  set(sources)
  list(LENGTH pairs n)
  math(EXPR last "${n} - 1")
  foreach(i RANGE 0 ${last} 2)
    math(EXPR j "${i} + 1")
    list(GET pairs ${j} dest)
    list(APPEND installed ${dest})
  endforeach()

  foreach(i RANGE 0 ${last} 2)
    math(EXPR j "${i} + 1")
    list(GET pairs ${i} source)
    list(GET pairs ${j} dest)
    set(source ${PROJECT_SOURCE_DIR}/${source})
    set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${source})
    file(READ ${source} text)
    set(begin_marker "// driftpane: not installed {")
    set(end_marker "// driftpane: not installed }\n")
    string(LENGTH "${end_marker}" end_length)
    string(FIND "${text}" "${begin_marker}" from)
    while(from GREATER -1)
      string(FIND "${text}" "${end_marker}" to)
      if(to LESS from)
        message(FATAL_ERROR "${source}: unbalanced 'not installed' markers")
      endif()
      math(EXPR after "${to} + ${end_length}")
      string(SUBSTRING "${text}" 0 ${from} head)
      string(SUBSTRING "${text}" ${after} -1 tail)
      set(text "${head}${tail}")
      string(FIND "${text}" "${begin_marker}" from)
    endwhile()
    string(REGEX REPLACE "#include \"driftpane/([^\"]+)\"" "#include <driftpane/\\1>" text "${text}")
    string(REGEX REPLACE "#include \"([a-z]+)/([^\"]+)\"" "#include <driftpane/\\1/\\2>" text "${text}")
    if(text MATCHES "#include \"")
      message(FATAL_ERROR "${source}: a quoted include is left in the installed header")
    endif()
    string(REGEX MATCHALL "#include <driftpane/[^>]+>" includes "${text}")
    foreach(inc ${includes})
      string(REGEX REPLACE "#include <([^>]+)>" "\\1" inc "${inc}")
      if(NOT inc IN_LIST installed)
        message(FATAL_ERROR "${source} includes ${inc}, which is not installed")
      endif()
    endforeach()
    file(WRITE ${stage}/${dest} "${text}")
  endforeach()
endfunction()

# Headers that let code written for the earlier include root compile:
#  - installed, include/driftpane/compat (a second include directory of the
#    exported target and of the pkg-config file) holds "host/canvas.h",
#    "geometry/doublerect.h", "scroller/scroller.h", "qt/qtinterop.h", ...,
#    each forwarding to its <driftpane/...> form;
#  - in the build tree, where the sources say "host/canvas.h", the
#    <driftpane/host/canvas.h> forms forward to them, so that a project that
#    adds this one with add_subdirectory can use the documented form.
#
# driftpane_forward_headers(<compat staging dir> <build include dir> <source> <installed path> ...)
function(driftpane_forward_headers compat build_include)
  set(pairs ${ARGN})
  file(REMOVE_RECURSE ${compat})
  list(LENGTH pairs n)
  math(EXPR last "${n} - 1")
  foreach(i RANGE 0 ${last} 2)
    math(EXPR j "${i} + 1")
    list(GET pairs ${i} source)
    list(GET pairs ${j} dest)
    string(REGEX REPLACE "^driftpane/" "" old "${dest}")
    if(NOT old MATCHES "/")
      continue()  # <driftpane/driftpane.h> has always been written so
    endif()
    file(WRITE ${compat}/${old}
      "#pragma once\n// Forwards the earlier form \"${old}\" to <${dest}>.\n#include <${dest}>\n")
    string(REGEX REPLACE "^src/" "" inside "${source}")
    if(NOT EXISTS ${PROJECT_SOURCE_DIR}/src/${dest})
      set(text "#pragma once\n// <${dest}> inside the build tree, where the sources say \"${inside}\".\n#include \"${inside}\"\n")
      set(file ${build_include}/${dest})
      if(EXISTS ${file})
        file(READ ${file} had)
      else()
        set(had "")
      endif()
      if(NOT had STREQUAL text)
        file(WRITE ${file} "${text}")
      endif()
    endif()
  endforeach()
endfunction()
