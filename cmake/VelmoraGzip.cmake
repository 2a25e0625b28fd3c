# Writes OUT as a gzip of IN, without a time stamp or name (the same bytes at every build), after
# replacing @PROJECT_VERSION@ with VERSION when VERSION is given.
# Usage: cmake -D IN=... -D OUT=... [-D VERSION=...] -P VelmoraGzip.cmake
if(DEFINED VERSION)
    set(PROJECT_VERSION "${VERSION}")
    configure_file("${IN}" "${OUT}.in" @ONLY)
    set(source "${OUT}.in")
else()
    set(source "${IN}")
endif()
execute_process(COMMAND gzip -9 -n -c "${source}" OUTPUT_FILE "${OUT}" RESULT_VARIABLE failed)
if(failed)
    file(REMOVE "${OUT}")
    message(FATAL_ERROR "gzip failed on ${source}")
endif()
