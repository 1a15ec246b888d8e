# The manual pages' date, read from a changelog entry's signature line:
# cmake -DMODULE=cmake/ChangelogDate.cmake -P tests/install/changelog_date.cmake
include(${MODULE})

set(cases
    " -- A Maintainer <m@x.invalid>  Sat, 02 Jan 2027 12:00:00 +0000|2027-01-02"
    " -- A Maintainer <m@x.invalid>  Mon, 4 Jan 2027 09:30:00 +0100|2027-01-04"
    " -- A Maintainer <m@x.invalid>  Fri, 31 Dec 2027 23:59:59 -0500|2027-12-31"
    " -- A Maintainer <m@x.invalid>  Tue, 10 Oct 2028 08:00:00 +0000|2028-10-10"
    " -- A Maintainer <m@x.invalid>  Sat, 02 Foo 2027 12:00:00 +0000|"
    " -- A Maintainer <m@x.invalid>|")
set(failures 0)
foreach(case IN LISTS cases)
  string(FIND "${case}" "|" bar REVERSE)
  string(SUBSTRING "${case}" 0 ${bar} signature)
  math(EXPR after "${bar} + 1")
  string(SUBSTRING "${case}" ${after} -1 expected)
  changelog_date("${signature}" date)
  if(NOT date STREQUAL expected)
    message(SEND_ERROR "'${signature}': '${date}', not '${expected}'")
    math(EXPR failures "${failures} + 1")
  endif()
endforeach()
if(failures GREATER 0)
  message(FATAL_ERROR "${failures} signature lines read wrong")
endif()
