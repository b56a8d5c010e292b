# Hilfe.pdf must be a PDF whose text explains every control and readout of
# the game and gives away nothing of the hidden cheat console; no row of the
# buttons' table may be torn across two pages, no table's header wraps, the
# last page is no leftover and no page is near empty.
#   cmake -DPDF=.../Hilfe.pdf -DHTML=.../Hilfe.html -P CheckHelpPdf.cmake
cmake_minimum_required(VERSION 3.25)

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
string(ASCII 12 form_feed)

# The pages' texts, blanks made plain; pdftotext ends every page with a form feed.
string(REPLACE ";" "," paged "${text}")
string(REGEX REPLACE "[ \t\r\n]+" " " paged "${paged}")
string(REPLACE "${form_feed}" ";" pages "${paged}")
list(POP_BACK pages)
list(LENGTH pages page_count)
function(page_of phrase out)
    set(index 0)
    foreach(page IN LISTS pages)
        string(FIND "${page}" "${phrase}" at)
        if(NOT at EQUAL -1)
            set(${out} ${index} PARENT_SCOPE)
            return()
        endif()
        math(EXPR index "${index} + 1")
    endforeach()
    set(${out} -1 PARENT_SCOPE)
endfunction()
# Each button's row, from its name to the end of its text.
foreach(row
        "Planeten ändern|nicht wechseln."
        "Start Beginnt den Abstieg|wieder nach Reset."
        "Reset Bricht|bleibt derselbe."
        "Fallschirm raus / abwerfen|über den Fallschirm."
        "Triebwerk an / Triebwerk aus|ersten Augenblick an."
        "Hilfe Öffnet dieses Dokument.|geht dabei weiter.")
    string(REPLACE "|" ";" ends "${row}")
    list(GET ends 0 first)
    list(GET ends 1 last)
    page_of("${first}" first_page)
    page_of("${last}" last_page)
    if(first_page EQUAL -1 OR NOT first_page EQUAL last_page)
        message(SEND_ERROR "the row \"${first}\" … \"${last}\" is not whole on one page")
    endif()
endforeach()
# The last page holds at least a quarter of what the first holds.
list(GET pages 0 first_text)
list(GET pages -1 last_text)
string(LENGTH "${first_text}" first_length)
string(LENGTH "${last_text}" last_length)
math(EXPR quarter "${first_length} / 4")
if(page_count GREATER 1 AND last_length LESS quarter)
    message(SEND_ERROR "the last of ${page_count} pages is nearly empty (${last_length} characters)")
endif()

# Every page reaches at least half way down: its lowest word (diagrams
# carry the words of their axes) ends below the middle of the page.
execute_process(COMMAND ${PDFTOTEXT} -bbox "${PDF}" -
                OUTPUT_VARIABLE boxes RESULT_VARIABLE failed)
if(failed)
    message(FATAL_ERROR "pdftotext -bbox cannot read ${PDF}")
endif()
string(REPLACE ";" "," boxes "${boxes}")
string(REPLACE "<page " ";<page " boxes "${boxes}")
list(POP_FRONT boxes)
set(number 0)
foreach(page IN LISTS boxes)
    math(EXPR number "${number} + 1")
    string(REGEX MATCH "height=\"([0-9]+)" ignored "${page}")
    set(height ${CMAKE_MATCH_1})
    string(REGEX MATCHALL "yMax=\"[0-9]+" ends "${page}")
    math(EXPR half "${height} / 2")
    # The page number sits in the bottom margin of 2 cm; it does not count.
    set(text_lowest 0)
    foreach(end IN LISTS ends)
        string(REGEX REPLACE "yMax=\"" "" end "${end}")
        math(EXPR in_margin "${height} - ${end}")
        if(in_margin GREATER 55 AND end GREATER text_lowest)
            set(text_lowest ${end})
        endif()
    endforeach()
    if(text_lowest LESS half)
        message(SEND_ERROR "page ${number} is more than half empty (its text ends at ${text_lowest} of ${height} pt)")
    endif()
endforeach()

# No header of a table wraps: each stands on one line of the laid-out text.
if(HTML)
    file(READ "${HTML}" html)
    string(REPLACE "&#160;" " " html "${html}")
    string(REGEX MATCHALL "<th[^>]*>[^\n]*</th>" header_rows "${html}")
    execute_process(COMMAND ${PDFTOTEXT} -layout -enc UTF-8 "${PDF}" -
                    OUTPUT_VARIABLE laid_out RESULT_VARIABLE failed)
    if(failed)
        message(FATAL_ERROR "pdftotext -layout cannot read ${PDF}")
    endif()
    string(REGEX REPLACE "[ \t]+" " " laid_out "${laid_out}")
    foreach(row IN LISTS header_rows)
        string(REPLACE "</th>" ";" cells "${row}")
        foreach(cell IN LISTS cells)
            string(REGEX REPLACE "<[^>]*>" "" cell "${cell}")
            string(STRIP "${cell}" cell)
            string(REGEX REPLACE "[ \t]+" " " cell "${cell}")
            if(cell STREQUAL "")
                continue()
            endif()
            string(FIND "${laid_out}" "${cell}" at)
            if(at EQUAL -1)
                message(SEND_ERROR "the table header \"${cell}\" wraps or is missing")
            endif()
        endforeach()
    endforeach()
endif()

# Line and page breaks (form feeds) fall anywhere in a phrase.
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
