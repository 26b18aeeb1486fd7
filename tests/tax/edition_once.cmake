# The exercise's year and deadlines are typed in one place (tx/tax/exercise.h, with the edition's
# tables in parameters_2022.cpp): no other source spells a year of the edition as a date, a year
# text or a deadline. Run by ctest (edition_typed_once) with -DSRC=<the src folder>.
file(GLOB_RECURSE files ${SRC}/*.cpp ${SRC}/*.h)
set(patterns
    "Date::ymd\\(202[0-3]"
    "CANO[A-Z]+ = \"[0-9]"
    "NANO[A-Z]+ = 20[0-9][0-9]"
    "(baseYear|exercise) = 20[0-9][0-9]"
    "[0-3][0-9]/[01][0-9]/202[0-3]\"")
set(found "")
foreach(f IN LISTS files)
  if(f MATCHES "/tax/exercise/")
    continue()
  endif()
  file(STRINGS ${f} lines)
  foreach(line IN LISTS lines)
    foreach(p IN LISTS patterns)
      if(line MATCHES "${p}")
        string(APPEND found "\n  ${f}: ${line}")
      endif()
    endforeach()
  endforeach()
endforeach()
if(found)
  message(FATAL_ERROR "The edition's year or deadlines typed outside tx/tax/exercise.h:${found}")
endif()
