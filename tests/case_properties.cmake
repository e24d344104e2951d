# What single cases need beyond their program's TIMEOUT. ctest reads this file after listing a
# program's cases (cmake/TestCases.cmake); each entry is a regular expression on the case's name,
# <folder>.<Suite>.<Case>.

# Cases that start a program: vexlora-batch, the editor, a script, or a child of their own
# program (label `process`).
set(VEXLORA_PROCESS_CASES
  "^app\\.(EditorProgram|EditorSignals)\\."
  "^app\\.BackgroundPreloadTest\\.ADamagedRuntimeLibraryBesideTheEditorFailsSilently$"
  "^imaging\\.PhotoMetadata\\.SecondReaderSeesTheSameInformation$"
  "^setup\\.FetchModel\\."
  "^setup\\.DamagedModel\\.TheBatchToolFailsThePictureWithTheToolsText$"
  "^batch\\.(BatchFiles|BatchHelp|BatchPhotoMetadata|BatchBackgroundSteps|CropRotateSteps)\\."
  "^batch\\.(FolderForm|FolderOrder|SingleFileForm|SubjectCanvasSteps|ToneSteps|ToneStepsHelp)\\."
  "^batch\\.BatchDocumentation\\.(HelpListsThe|HelpAndVersionAre|GeneratedManPageFormats)"
  "^batch\\.InterruptDeathTest\\.")  # death tests fork

# Longer bounds than their program's, in seconds: pairs of expression and bound (the cases that
# take a minute or more on a loaded machine).
set(VEXLORA_CASE_TIMEOUTS
  "^imaging\\.PhotoMetadata\\.DamagedOrHostileMetadataIsDroppedInSilence$" 300
  "^batch\\.BatchBackgroundSteps\\.RealCutOutsAreTheEditorsPixels$" 600
  "^batch\\.BatchBackgroundSteps\\.ARunKeepsTheRuntimesBlocksBetweenCutOuts" 300
  "^batch\\.FolderOrder\\.ASignalDuringOverlappedWork" 600
  "^batch\\.FolderForm\\.InterruptStopsAfterThePictureInProgress" 300)

# Cases that hold about half a gigabyte or more (the real network, pictures of tens of
# megapixels) and keep several cores busy: each counts as two of ctest's parallel slots, so a
# parallel run holds fewer of them at once.
set(VEXLORA_HEAVY_CASES
  "^segmentation\\.CutOut\\.(Real|ACutOutStops|ARefused)"
  "^setup\\.(DamagedModel|DamagedOptimizedGraph)\\."
  "^imaging\\.PhotoMetadata\\.DamagedOrHostileMetadataIsDroppedInSilence$"
  "^batch\\.BatchBackgroundSteps\\.(RealCutOuts|ARunKeepsTheRuntimesBlocks)"
  "^batch\\.(FolderOrder\\.ASignalDuring|FolderForm\\.InterruptStopsAfter)"
  "^batch\\.SingleFileForm\\.InterruptStopsACutOutInProgress$"
  "^batch\\.SubjectCanvasSteps\\.(WriteTheEditorsPictures|RefusalsNameTheStep)$")

# Whether `name` matches one of the expressions in `patterns`.
function(vexlora_case_matches name patterns out_var)
  set(${out_var} FALSE PARENT_SCOPE)
  foreach(pattern IN LISTS patterns)
    if(name MATCHES "${pattern}")
      set(${out_var} TRUE PARENT_SCOPE)
      return()
    endif()
  endforeach()
endfunction()

# The properties above for `cases` (names as ctest knows them); `labels` are the program's own,
# `scale` multiplies every bound (the sanitizers' slowdown).
function(vexlora_set_case_properties cases labels scale)
  foreach(case IN LISTS cases)
    set(case_labels ${labels})
    vexlora_case_matches("${case}" "${VEXLORA_PROCESS_CASES}" starts_process)
    if(starts_process)
      list(APPEND case_labels process)
    endif()
    set_tests_properties("${case}" PROPERTIES LABELS "${case_labels}")
    vexlora_case_matches("${case}" "${VEXLORA_HEAVY_CASES}" heavy)
    if(heavy)
      set_tests_properties("${case}" PROPERTIES PROCESSORS 2)
    endif()
    set(timeouts ${VEXLORA_CASE_TIMEOUTS})
    while(timeouts)
      list(POP_FRONT timeouts pattern seconds)
      if(case MATCHES "${pattern}")
        math(EXPR seconds "${seconds} * ${scale}")
        set_tests_properties("${case}" PROPERTIES TIMEOUT ${seconds})
        break()
      endif()
    endwhile()
  endforeach()
endfunction()
