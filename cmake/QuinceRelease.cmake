# The release this tree builds, read from the first entry of data/linux/changelog (the one
# place it is written): QUINCE_RELEASE_DATE (YYYY-MM-DD) for the AppStream data and
# QUINCE_RELEASE_EPOCH (seconds) that dates the manual pages. The entry's version must be
# the project's.
file(STRINGS ${PROJECT_SOURCE_DIR}/data/linux/changelog QUINCE_CHANGELOG_HEAD LIMIT_COUNT 1)
if(NOT QUINCE_CHANGELOG_HEAD MATCHES "^quinceweb \\(([^)]+)\\)")
  message(FATAL_ERROR "data/linux/changelog does not begin with an entry: ${QUINCE_CHANGELOG_HEAD}")
endif()
if(NOT CMAKE_MATCH_1 STREQUAL PROJECT_VERSION)
  message(FATAL_ERROR "the changelog's release ${CMAKE_MATCH_1} is not the project's version "
                      "${PROJECT_VERSION}: add an entry to data/linux/changelog")
endif()
file(STRINGS ${PROJECT_SOURCE_DIR}/data/linux/changelog QUINCE_CHANGELOG_TRAILER
     REGEX "^ -- .*>  " LIMIT_COUNT 1)
string(REGEX REPLACE "^ -- .*>  " "" QUINCE_CHANGELOG_DATE "${QUINCE_CHANGELOG_TRAILER}")
execute_process(COMMAND date -u -d "${QUINCE_CHANGELOG_DATE}" +%Y-%m-%d
                OUTPUT_VARIABLE QUINCE_RELEASE_DATE OUTPUT_STRIP_TRAILING_WHITESPACE
                RESULT_VARIABLE date_failed)
execute_process(COMMAND date -u -d "${QUINCE_CHANGELOG_DATE}" +%s
                OUTPUT_VARIABLE QUINCE_RELEASE_EPOCH OUTPUT_STRIP_TRAILING_WHITESPACE)
if(date_failed)
  message(FATAL_ERROR "the date of the changelog's first entry cannot be read: ${QUINCE_CHANGELOG_DATE}")
endif()
