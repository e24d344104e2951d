# What single cases need beyond their program's TIMEOUT. ctest reads this file after listing a
# program's cases (cmake/TestCases.cmake); each entry is a regular expression on the case's name,
# <folder>.<Suite>.<Case>.

# Cases that start a program: vexlora-batch, the editor, a script, or a child of their own
# program (label `process`).
set(VEXLORA_PROCESS_CASES
)

# Longer bounds than their program's, in seconds: pairs of expression and bound.
set(VEXLORA_CASE_TIMEOUTS
)

# Cases that must not run beside others (RUN_SERIAL), each with the reason.
set(VEXLORA_SERIAL_CASES
)

# Labels and the properties above for `cases` (names as ctest knows them); `labels` is the
# program's own; `scale` multiplies every bound (the sanitizers' slowdown).
function(vexlora_set_case_properties cases labels scale)
  foreach(case IN LISTS cases)
    set(case_labels ${labels})
    foreach(pattern IN LISTS VEXLORA_PROCESS_CASES)
      if(case MATCHES "${pattern}")
        list(APPEND case_labels process)
        break()
      endif()
    endforeach()
    set_tests_properties("${case}" PROPERTIES LABELS "${case_labels}")
    set(timeouts ${VEXLORA_CASE_TIMEOUTS})
    while(timeouts)
      list(POP_FRONT timeouts pattern seconds)
      if(case MATCHES "${pattern}")
        math(EXPR seconds "${seconds} * ${scale}")
        set_tests_properties("${case}" PROPERTIES TIMEOUT ${seconds})
        break()
      endif()
    endwhile()
    foreach(pattern IN LISTS VEXLORA_SERIAL_CASES)
      if(case MATCHES "${pattern}")
        set_tests_properties("${case}" PROPERTIES RUN_SERIAL TRUE)
        break()
      endif()
    endforeach()
  endforeach()
endfunction()
