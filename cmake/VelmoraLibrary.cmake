# A JUCE-free static library made of every .cpp in a folder; header-only while the folder has none.
function(velmora_add_library target folder)
    file(GLOB sources CONFIGURE_DEPENDS "${folder}/*.cpp")
    if(sources)
        add_library(${target} STATIC ${sources})
        target_include_directories(${target} PUBLIC "${CMAKE_SOURCE_DIR}/Source")
        target_link_libraries(${target} PRIVATE velmora_warnings)
        # Linked into the plug-in binaries: nothing of ours may be exported from them, where it
        # could clash with another plug-in's symbols in the same host process.
        set_target_properties(${target} PROPERTIES
            POSITION_INDEPENDENT_CODE ON
            CXX_VISIBILITY_PRESET hidden
            VISIBILITY_INLINES_HIDDEN ON)
    else()
        add_library(${target} INTERFACE)
        target_include_directories(${target} INTERFACE "${CMAKE_SOURCE_DIR}/Source")
    endif()
endfunction()

# Lets a program use the plug-in's shared code (with its compiled JUCE modules) without
# compiling the modules again: it borrows the plug-in target's include paths and definitions.
function(velmora_use_shared_code target)
    target_link_libraries(${target} PRIVATE Velmora velmora_dsp velmora_programs)
    target_include_directories(${target} PRIVATE
        $<TARGET_PROPERTY:Velmora,INCLUDE_DIRECTORIES>)
    target_compile_definitions(${target} PRIVATE
        $<TARGET_PROPERTY:Velmora,COMPILE_DEFINITIONS>)
endfunction()
