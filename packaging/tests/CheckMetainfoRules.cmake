# What validators from AppStream 1.0 on ask of the metainfo beyond what
# Debian 12's validator (0.16) checks: a developer block with an id and a
# name, a homepage, notes for every release in English and German, the
# languages, a filled-in content rating and a default screenshot.
#   cmake -DMETAINFO=... -P CheckMetainfoRules.cmake
file(READ "${METAINFO}" xml)

function(require regex what)
    if(NOT xml MATCHES "${regex}")
        message(SEND_ERROR "${METAINFO}: ${what}")
    endif()
endfunction()

require("<developer id=\"[a-z0-9]+(\\.[a-z0-9_-]+)+\">[ \n]*<name>[^<]+</name>"
        "no <developer> with a reverse-DNS id and a <name>")
require("<url type=\"homepage\">https://[^<]+</url>" "no homepage")
require("<languages>[ \n]*<lang>de</lang>" "German is not among the <languages>")
require("<content_rating type=\"oars-1.1\">[ \n]*<content_attribute id=\"[a-z-]+\">(none|mild|moderate|intense)</content_attribute>"
        "the content rating answers nothing")
if(xml MATCHES "<screenshots>")
    require("<screenshot type=\"default\">" "no default screenshot")
endif()

string(REGEX MATCHALL "<release [^>]*" starts "${xml}")
list(LENGTH starts release_count)
string(REGEX MATCHALL "<release [^>]*>[ \n]*<description>[ \n]*<p>[^<]+</p>[ \n]*<p xml:lang=\"de\">[^<]+</p>"
       described "${xml}")
list(LENGTH described described_count)
if(release_count EQUAL 0 OR NOT described_count EQUAL release_count)
    message(SEND_ERROR "${METAINFO}: ${described_count} of ${release_count} releases have notes in English and German")
endif()
