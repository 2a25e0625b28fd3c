# Warning set for the project's own code (never applied to JUCE's modules).
option(VELMORA_WERROR "Treat warnings in Velmora's own code as errors" OFF)

set(VELMORA_WARNING_FLAGS -Wall -Wextra)
if(VELMORA_WERROR)
    list(APPEND VELMORA_WARNING_FLAGS -Werror)
endif()

add_library(velmora_warnings INTERFACE)
target_compile_options(velmora_warnings INTERFACE ${VELMORA_WARNING_FLAGS})

# For targets that also compile JUCE's module sources (the plug-in, console apps): the flags go
# on our own source files only.
function(velmora_warn_sources)
    set_source_files_properties(${ARGN} PROPERTIES COMPILE_OPTIONS "${VELMORA_WARNING_FLAGS}")
endfunction()
