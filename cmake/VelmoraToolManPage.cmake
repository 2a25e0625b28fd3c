# A tool's manual page from its --help text (help2man), with an EXAMPLES section taken from the
# README: every line of the README's code blocks that starts with the tool's name, its comment
# as the explanation. Writes OUT (the page) and OUT.gz.
# Usage: cmake -D HELP2MAN=... -D TOOL=<path> -D NAME=<name> -D SUMMARY=... -D VERSION=... \
#              -D README=... -D OUT=... -P VelmoraToolManPage.cmake
file(STRINGS "${README}" lines ENCODING UTF-8)
set(examples "[EXAMPLES]\n")
set(in_code FALSE)
foreach(line IN LISTS lines)
    if(line MATCHES "^```")
        if(in_code)
            set(in_code FALSE)
        else()
            set(in_code TRUE)
        endif()
    elseif(in_code AND line MATCHES "^${NAME} ")
        string(REGEX REPLACE " +#.*$" "" command "${line}")
        set(comment "")
        if(line MATCHES "# *(.*)$")
            set(comment "${CMAKE_MATCH_1}")
        endif()
        # roff: a backslash is written doubled, a leading hyphen or dot is protected.
        string(REPLACE "\\" "\\\\" command "${command}")
        string(REPLACE "-" "\\-" command "${command}")
        string(APPEND examples ".TP\n.B ${command}\n${comment}\n")
    endif()
endforeach()
file(WRITE "${OUT}.h2m" "${examples}")

execute_process(
    COMMAND "${HELP2MAN}" --no-info --no-discard-stderr "--version-string=${VERSION}" "--name=${SUMMARY}"
        "--include=${OUT}.h2m" "--output=${OUT}" "${TOOL}"
    RESULT_VARIABLE failed ERROR_VARIABLE errors)
if(failed)
    file(REMOVE "${OUT}")
    message(FATAL_ERROR "help2man failed for ${NAME}: ${errors}")
endif()
execute_process(COMMAND gzip -9 -n -c "${OUT}" OUTPUT_FILE "${OUT}.gz" RESULT_VARIABLE failed)
if(failed)
    message(FATAL_ERROR "gzip failed for ${NAME}")
endif()
