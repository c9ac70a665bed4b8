# Prints Doxygen's warnings (LOG) so that they show in the build's output,
# each as "file:line: warning: ...".
if(EXISTS ${LOG})
  file(STRINGS ${LOG} lines)
  foreach(line IN LISTS lines)
    if(NOT line MATCHES "warning:|error:")
      set(line "warning: ${line}")
    endif()
    message("${line}")
  endforeach()
endif()
