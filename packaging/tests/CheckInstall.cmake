# Installs the build into a fresh prefix and checks that every file lands in
# its place and that the desktop entry starts the game in the folder that
# holds Hilfe.pdf (the help button looks in the working directory); then
# removes what install_manifest.txt names, as the README does.
#   cmake -DBUILD_DIR=... -DPREFIX=... -DAPP_ID=... -DBINDIR=... -DDATADIR=...
#         -DMANDIR=... -DICON_SIZES=16,24,... -P CheckInstall.cmake

file(REMOVE_RECURSE "${PREFIX}")
execute_process(COMMAND ${CMAKE_COMMAND} --install "${BUILD_DIR}" --prefix "${PREFIX}"
                OUTPUT_QUIET RESULT_VARIABLE failed)
if(failed)
    message(FATAL_ERROR "cmake --install failed")
endif()

set(expected
    ${BINDIR}/mondlandung
    ${DATADIR}/mondlandung/Hilfe.pdf
    ${DATADIR}/applications/${APP_ID}.desktop
    ${DATADIR}/metainfo/${APP_ID}.metainfo.xml
    ${MANDIR}/man6/mondlandung.6.gz
    ${MANDIR}/de/man6/mondlandung.6.gz
    ${DATADIR}/doc/mondlandung/copyright
    ${DATADIR}/icons/hicolor/scalable/apps/${APP_ID}.svg)
string(REPLACE "," ";" ICON_SIZES "${ICON_SIZES}")
foreach(size IN LISTS ICON_SIZES)
    list(APPEND expected ${DATADIR}/icons/hicolor/${size}x${size}/apps/${APP_ID}.png)
endforeach()
foreach(file IN LISTS expected)
    if(NOT EXISTS "${PREFIX}/${file}")
        message(SEND_ERROR "not installed: ${file}")
    endif()
endforeach()

set(entry "${PREFIX}/${DATADIR}/applications/${APP_ID}.desktop")
if(EXISTS "${entry}")
    file(STRINGS "${entry}" exec REGEX "^Exec=")
    file(STRINGS "${entry}" path REGEX "^Path=")
    if(NOT exec STREQUAL "Exec=${PREFIX}/${BINDIR}/mondlandung")
        message(SEND_ERROR "${entry}: ${exec} is not the installed game")
    endif()
    if(NOT path STREQUAL "Path=${PREFIX}/${DATADIR}/mondlandung")
        message(SEND_ERROR "${entry}: ${path} is not the installed data folder")
    endif()
endif()

# Uninstalling as the README says: removing what install_manifest.txt names
# leaves no file behind.
file(STRINGS "${BUILD_DIR}/install_manifest.txt" installed)
file(REMOVE ${installed})
file(GLOB_RECURSE left LIST_DIRECTORIES false "${PREFIX}/*")
if(left)
    message(SEND_ERROR "install_manifest.txt misses: ${left}")
endif()
