# cmake -DSOURCE_DIR=<src> -DWIDGET_HEADERS=<folder of QtWidgets' headers> -P CheckLayers.cmake
#
# Fails when a layer includes one above it: the platform knows nothing of
# the instruments or the game, the instruments nothing of the game, and the
# paint helpers (built against QtGui alone) no widget and no other room of
# the platform.
foreach(var SOURCE_DIR WIDGET_HEADERS)
    if(NOT IS_DIRECTORY "${${var}}")
        message(FATAL_ERROR "${var}='${${var}}' ist kein Ordner")
    endif()
endforeach()

# Every class header of QtWidgets, as <QWidget> or <QtWidgets/QWidget>.
file(GLOB widget_classes RELATIVE "${WIDGET_HEADERS}" "${WIDGET_HEADERS}/Q*")
list(FILTER widget_classes INCLUDE REGEX "^Q[A-Za-z0-9]+$")
list(FILTER widget_classes EXCLUDE REGEX "^QtWidgets")
if(NOT widget_classes MATCHES "QWidget")
    message(FATAL_ERROR "keine Header von QtWidgets in ${WIDGET_HEADERS}")
endif()
list(JOIN widget_classes "|" widget_alternatives)

set(violations "")
# check(FOLDER REGEX WHAT [EXCEPT ALLOWED]): every include line under FOLDER
# matching REGEX, and not ALLOWED, is a violation, told as WHAT.
function(check folder regex what)
    cmake_parse_arguments(PARSE_ARGV 3 arg "" "EXCEPT" "")
    file(GLOB_RECURSE files "${SOURCE_DIR}/${folder}/*.h" "${SOURCE_DIR}/${folder}/*.cpp")
    foreach(file IN LISTS files)
        file(STRINGS "${file}" lines REGEX "^[ \t]*#[ \t]*include")
        foreach(line IN LISTS lines)
            if(line MATCHES "${regex}" AND NOT (arg_EXCEPT AND line MATCHES "${arg_EXCEPT}"))
                file(RELATIVE_PATH shown "${SOURCE_DIR}" "${file}")
                list(APPEND violations "${shown}: ${what}: ${line}")
            endif()
        endforeach()
    endforeach()
    set(violations "${violations}" PARENT_SCOPE)
endfunction()

check(platform "[<\"](game|instruments)/" "die Plattform bindet Spiel oder Instrumente ein")
check(instruments "[<\"]game/" "die Instrumente binden das Spiel ein")
check(platform/paint "[<\"](QtWidgets/|(${widget_alternatives})[>\"])" "paint bindet Widgets ein")
check(platform/paint "[<\"]platform/" "paint bindet einen anderen Raum der Plattform ein"
      EXCEPT "[<\"]platform/paint/")

if(violations)
    foreach(violation IN LISTS violations)
        message(NOTICE "${violation}")
    endforeach()
    list(LENGTH violations count)
    message(FATAL_ERROR "Schichten verletzt: ${count} Einbindungen")
endif()
