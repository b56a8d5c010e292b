# Hilfe.pdf must be a PDF whose text explains every control and readout of
# the game and gives away nothing of the hidden cheat console.
#   cmake -DPDF=.../Hilfe.pdf -P CheckHelpPdf.cmake

if(NOT EXISTS "${PDF}")
    message(FATAL_ERROR "${PDF} was not built")
endif()
file(READ "${PDF}" magic LIMIT 5 HEX)
if(NOT magic STREQUAL "255044462d")
    message(FATAL_ERROR "${PDF} does not start with %PDF-")
endif()

find_program(PDFTOTEXT pdftotext)
if(NOT PDFTOTEXT)
    message(FATAL_ERROR "pdftotext is missing (poppler-utils; scripts/deps.sh test installs it)")
endif()
execute_process(COMMAND ${PDFTOTEXT} -enc UTF-8 "${PDF}" -
                OUTPUT_VARIABLE text RESULT_VARIABLE failed)
if(failed)
    message(FATAL_ERROR "pdftotext cannot read ${PDF}")
endif()
# Line and page breaks (form feeds) fall anywhere in a phrase.
string(ASCII 12 form_feed)
string(REPLACE "${form_feed}" " " text "${text}")
string(REGEX REPLACE "[ \t\r\n]+" " " text "${text}")
string(TOLOWER "${text}" lower_text)

set(forbidden yhx zub jox mendup cheat konsole)
foreach(word IN LISTS forbidden)
    string(FIND "${lower_text}" "${word}" at)
    if(NOT at EQUAL -1)
        message(SEND_ERROR "the help text contains \"${word}\"")
    endif()
endforeach()

set(required
    "Planeten ändern" "Start" "Reset" "Fallschirm raus" "abwerfen"
    "Triebwerk an" "Triebwerk aus" "Hilfe"
    "Zeit" "Höhe über der Oberfläche" "Geschwindigkeit" "Treibstoffmenge"
    "Geschwindigkeit in km/s" "Fortschritt in %" "1,3"
    "Mond" "Mars" "Venus" "1,62" "3,69" "8,87"
    "10 l in jedem Schritt" "mindestens 10 l" "unter 10 000 m"
    "150 m/s" "15 m/s" "24 m/s" "Landung" "Absturz" "Tipps")
foreach(phrase IN LISTS required)
    string(FIND "${text}" "${phrase}" at)
    if(at EQUAL -1)
        message(SEND_ERROR "the help text lacks \"${phrase}\"")
    endif()
endforeach()
