# Runs polycone-cli once and checks what a user would see.
#   CLI       the program
#   ARGS      its arguments, separated by '|'
#   RC        the expected exit status
#   STDOUT    golden file with the exact expected standard output (optional);
#             without it a failing run must print nothing on standard output
#   STDERR    texts, separated by '|', that standard error must contain
#             (optional); without them a successful run must print nothing
#             there
#   WORKDIR   folder to run in
#   PIPE      file whose bytes reach standard input through a pipe (optional)
#   STDOUT_HAS  texts, separated by '|', that standard output must contain
#             (optional)
string(REPLACE "|" ";" args "${ARGS}")
if(PIPE)
  execute_process(COMMAND ${CMAKE_COMMAND} -E cat ${PIPE} COMMAND ${CLI} ${args}
                  WORKING_DIRECTORY ${WORKDIR}
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
else()
  execute_process(COMMAND ${CLI} ${args} WORKING_DIRECTORY ${WORKDIR}
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
endif()
set(problems "")
if(NOT "${rc}" STREQUAL "${RC}")
  string(APPEND problems "exit status ${rc}, expected ${RC}\n")
endif()
if(STDOUT)
  # POLYCONE_UPDATE_GOLDEN=1: a golden file that differs is rewritten from a
  # run that ended as expected (tests/golden_file.h does the same in C++).
  set(expected "")
  if(EXISTS ${STDOUT})
    file(READ ${STDOUT} expected)
  endif()
  if(NOT EXISTS ${STDOUT} OR NOT out STREQUAL expected)
    if("$ENV{POLYCONE_UPDATE_GOLDEN}" STREQUAL "1" AND "${rc}" STREQUAL "${RC}")
      file(WRITE ${STDOUT} "${out}")
      message(STATUS "updated ${STDOUT}")
    else()
      string(APPEND problems "standard output differs from ${STDOUT}"
                             " (POLYCONE_UPDATE_GOLDEN=1 rewrites it)\n")
    endif()
  endif()
elseif(NOT RC EQUAL 0 AND NOT out STREQUAL "")
  string(APPEND problems "a failing run printed on standard output\n")
endif()
# Adds to `problems` each of the '|'-separated texts that `stream` lacks.
function(expect_texts texts stream what)
  string(REPLACE "|" ";" texts "${texts}")
  foreach(text IN LISTS texts)
    string(FIND "${stream}" "${text}" at)
    if(at EQUAL -1)
      string(APPEND problems "${what} lacks: ${text}\n")
    endif()
  endforeach()
  set(problems "${problems}" PARENT_SCOPE)
endfunction()
if(STDOUT_HAS)
  expect_texts("${STDOUT_HAS}" "${out}" "standard output")
endif()
if(STDERR)
  expect_texts("${STDERR}" "${err}" "standard error")
elseif(RC EQUAL 0 AND NOT err STREQUAL "")
  string(APPEND problems "a successful run printed on standard error\n")
endif()
if(problems)
  message(FATAL_ERROR "polycone-cli ${args}\n${problems}--- stdout:\n${out}--- stderr:\n${err}")
endif()
