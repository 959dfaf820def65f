# The AppStream <releases> of the package's changelog (Debian's format), so that the
# release notes a software centre shows are the changelog's own words:
#
#   mathgallery (1.0.0-1) unstable; urgency=medium
#
#     * A change, over one line
#       or more.
#
#    -- Name <address>  Tue, 22 Dec 2026 12:00:00 +0000
#
# becomes <release version="1.0.0" date="2026-12-22"> with the changes as a list.

# `text` with the characters XML gives a meaning escaped, and those a CMake list
# gives one (; [ ]) held as tags no escaped text can have, so that its lines can be
# the items of a list; mathgallery_list_characters puts them back.
function(mathgallery_xml_text text out)
  string(REPLACE "&" "&amp;" text "${text}")
  string(REPLACE "<" "&lt;" text "${text}")
  string(REPLACE ">" "&gt;" text "${text}")
  string(REPLACE ";" "<semicolon/>" text "${text}")
  string(REPLACE "[" "<open/>" text "${text}")
  string(REPLACE "]" "<close/>" text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

function(mathgallery_list_characters text out)
  string(REPLACE "<semicolon/>" ";" text "${text}")
  string(REPLACE "<open/>" "[" text "${text}")
  string(REPLACE "<close/>" "]" text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

# "Tue, 22 Dec 2026 12:00:00 +0000" as "2026-12-22".
function(mathgallery_changelog_date line out)
  if(NOT line MATCHES "  [A-Z][a-z][a-z], ([0-9][0-9]?) ([A-Z][a-z][a-z]) ([0-9][0-9][0-9][0-9]) ")
    message(FATAL_ERROR "A changelog entry ends without a date: ${line}")
  endif()
  set(day ${CMAKE_MATCH_1})
  set(year ${CMAKE_MATCH_3})
  set(months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
  list(FIND months ${CMAKE_MATCH_2} month)
  if(month EQUAL -1)
    message(FATAL_ERROR "A changelog date has an unknown month: ${line}")
  endif()
  math(EXPR month "${month} + 1")
  foreach(field month day)
    string(LENGTH "${${field}}" length)
    if(length EQUAL 1)
      set(${field} "0${${field}}")
    endif()
  endforeach()
  set(${out} "${year}-${month}-${day}" PARENT_SCOPE)
endfunction()

# The <release> elements of the changelog file `changelog`, newest first as there,
# indented for the <releases> element of a metainfo file.
function(mathgallery_changelog_releases changelog out)
  file(READ ${changelog} text)
  mathgallery_xml_text("${text}" text)
  string(REPLACE "\n" ";" lines "${text}")
  set(xml "")
  set(item "")
  foreach(line IN LISTS lines)
    if(line MATCHES "^[a-z0-9.+-]+ \\(([^)]+)\\) ")
      # The program's version: without the package's revision (1.0.0-1).
      string(REGEX REPLACE "-[^-]*$" "" version "${CMAKE_MATCH_1}")
      set(items "")
    elseif(line MATCHES "^  \\* (.*)$")
      list(APPEND items "${CMAKE_MATCH_1}")
    elseif(line MATCHES "^    +(.*)$")
      list(POP_BACK items last)
      list(APPEND items "${last} ${CMAKE_MATCH_1}")
    elseif(line MATCHES "^ -- ")
      mathgallery_changelog_date("${line}" date)
      string(APPEND xml "    <release version=\"${version}\" date=\"${date}\">\n"
                        "      <description>\n        <ul>\n")
      foreach(change IN LISTS items)
        string(APPEND xml "          <li>${change}</li>\n")
      endforeach()
      string(APPEND xml "        </ul>\n      </description>\n    </release>\n")
    endif()
  endforeach()
  string(STRIP "${xml}" xml)
  mathgallery_list_characters("${xml}" xml)
  set(${out} "${xml}" PARENT_SCOPE)
endfunction()
