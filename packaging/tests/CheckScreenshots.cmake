# Every screenshot the metainfo names must exist under docs/screenshots,
# where the published pictures come from.
#   cmake -DMETAINFO=... -DSCREENSHOTS_DIR=... -P CheckScreenshots.cmake

file(READ "${METAINFO}" xml)
string(REGEX MATCHALL "<image>[^<]*</image>" images "${xml}")
if(NOT images)
    message(FATAL_ERROR "${METAINFO} names no screenshot")
endif()
foreach(image IN LISTS images)
    string(REGEX REPLACE "<image>([^<]*)</image>" "\\1" url "${image}")
    get_filename_component(name "${url}" NAME)
    if(NOT EXISTS "${SCREENSHOTS_DIR}/${name}")
        message(SEND_ERROR "${url}: no ${name} in ${SCREENSHOTS_DIR}")
    endif()
endforeach()
