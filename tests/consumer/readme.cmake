# The README shows the consumer's CMakeLists.txt and main.cpp as they are.
file(READ ${README} readme)
foreach(file ${EXAMPLE_CMAKE} ${EXAMPLE})
  file(READ ${file} code)
  string(FIND "${readme}" "${code}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "README.md does not show ${file} as it is")
  endif()
endforeach()
