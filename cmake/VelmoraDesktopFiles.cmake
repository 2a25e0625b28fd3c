# What a Linux desktop and its package tools expect beside the programs: manual pages, the
# copyright and changelog in the package's doc folder, and the application icon. The version in
# them comes from the project version, as everywhere else.
set(velmora_generated "${CMAKE_BINARY_DIR}/desktop-files")
set(velmora_docdir "${CMAKE_INSTALL_DATADIR}/doc/velmora")
set(velmora_outputs "")

# Manual pages of the tools from their --help texts, with the README's examples.
find_program(VELMORA_HELP2MAN help2man)
set(velmora_tool_summaries
    "velmora-render|render audio files through the Velmora reverb and effects processor"
    "velmora-snapshot|draw the Velmora editor into a PNG file")
foreach(tool_and_summary IN LISTS velmora_tool_summaries)
    string(REPLACE "|" ";" tool_and_summary "${tool_and_summary}")
    list(GET tool_and_summary 0 tool)
    list(GET tool_and_summary 1 summary)
    if(NOT VELMORA_HELP2MAN)
        message(STATUS "help2man not found: no manual page for ${tool}")
        continue()
    endif()
    set(page "${velmora_generated}/${tool}.1")
    add_custom_command(OUTPUT "${page}" "${page}.gz"
        COMMAND "${CMAKE_COMMAND}" -D "HELP2MAN=${VELMORA_HELP2MAN}" -D "TOOL=$<TARGET_FILE:${tool}>" -D "NAME=${tool}"
            -D "SUMMARY=${summary}" -D "VERSION=${PROJECT_VERSION}" -D "README=${CMAKE_SOURCE_DIR}/README.md"
            -D "OUT=${page}" -P "${CMAKE_SOURCE_DIR}/cmake/VelmoraToolManPage.cmake"
        DEPENDS ${tool} "${CMAKE_SOURCE_DIR}/README.md" "${CMAKE_SOURCE_DIR}/cmake/VelmoraToolManPage.cmake"
        COMMENT "Manual page of ${tool}"
        VERBATIM)
    list(APPEND velmora_outputs "${page}" "${page}.gz")
    install(FILES "${page}.gz" DESTINATION "${CMAKE_INSTALL_MANDIR}/man1")
endforeach()

# Files kept in the tree, compressed (and given the version) at build time.
set(velmora_compressed
    "Resources/linux/man/velmora.1|velmora.1.gz|${CMAKE_INSTALL_MANDIR}/man1"
    "Resources/linux/changelog.in|changelog.gz|${velmora_docdir}")
foreach(entry IN LISTS velmora_compressed)
    string(REPLACE "|" ";" entry "${entry}")
    list(GET entry 0 source)
    list(GET entry 1 name)
    list(GET entry 2 destination)
    add_custom_command(OUTPUT "${velmora_generated}/${name}"
        COMMAND "${CMAKE_COMMAND}" -D "IN=${CMAKE_SOURCE_DIR}/${source}" -D "OUT=${velmora_generated}/${name}"
            -D "VERSION=${PROJECT_VERSION}" -P "${CMAKE_SOURCE_DIR}/cmake/VelmoraGzip.cmake"
        DEPENDS "${CMAKE_SOURCE_DIR}/${source}" "${CMAKE_SOURCE_DIR}/cmake/VelmoraGzip.cmake"
        VERBATIM)
    list(APPEND velmora_outputs "${velmora_generated}/${name}")
    install(FILES "${velmora_generated}/${name}" DESTINATION "${destination}")
endforeach()
add_custom_target(velmora-desktop-files ALL DEPENDS ${velmora_outputs})

install(FILES "${CMAKE_SOURCE_DIR}/Resources/linux/copyright" DESTINATION "${velmora_docdir}")
foreach(size 16 24 32 48 64 128 256)
    install(FILES "${CMAKE_SOURCE_DIR}/Resources/linux/icons/velmora-${size}.png"
        DESTINATION "${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps" RENAME velmora.png)
endforeach()
