# The plug-in: shared code (processor, editor) plus the VST3, LV2 and Standalone wrappers.
# On macOS, adding AU to FORMATS is the only change needed.
set(VELMORA_LV2_URI "https://plugins.zorvane.audio/velmora")

juce_add_plugin(Velmora
    PRODUCT_NAME "Velmora"
    COMPANY_NAME "Zorvane"
    BUNDLE_ID "audio.zorvane.velmora"
    PLUGIN_MANUFACTURER_CODE Zorv
    PLUGIN_CODE Vlmr
    FORMATS VST3 LV2 Standalone
    IS_SYNTH FALSE
    NEEDS_MIDI_INPUT FALSE
    NEEDS_MIDI_OUTPUT FALSE
    IS_MIDI_EFFECT FALSE
    EDITOR_WANTS_KEYBOARD_FOCUS FALSE
    COPY_PLUGIN_AFTER_BUILD FALSE
    VST3_CATEGORIES Fx Reverb
    LV2URI "${VELMORA_LV2_URI}")

file(GLOB VELMORA_PLUGIN_SOURCES CONFIGURE_DEPENDS
    "${CMAKE_SOURCE_DIR}/Source/processor/*.cpp"
    "${CMAKE_SOURCE_DIR}/Source/editor/*.cpp")
target_sources(Velmora PRIVATE ${VELMORA_PLUGIN_SOURCES})
velmora_warn_sources(${VELMORA_PLUGIN_SOURCES})
target_include_directories(Velmora PUBLIC "${CMAKE_SOURCE_DIR}/Source")

target_compile_definitions(Velmora PUBLIC
    JUCE_WEB_BROWSER=0
    JUCE_USE_CURL=0
    JUCE_VST3_CAN_REPLACE_VST2=0
    JUCE_DISPLAY_SPLASH_SCREEN=0
    JUCE_USE_FLAC=0
    JUCE_USE_OGGVORBIS=0
    JUCE_MODAL_LOOPS_PERMITTED=1)

# The distribution's JUCE ignores LV2URI; the wrapper reads this definition instead.
if(TARGET Velmora_LV2)
    target_compile_definitions(Velmora_LV2 PRIVATE JucePlugin_LV2URI="${VELMORA_LV2_URI}")
    # After JUCE's manifest generator (an earlier post-build step of the same target): float
    # ranges, the reverb class and the licence in dsp.ttl.
    add_custom_command(TARGET Velmora_LV2 POST_BUILD
        COMMAND "${CMAKE_COMMAND}" -D "BUNDLE=$<TARGET_FILE_DIR:Velmora_LV2>"
            -P "${CMAKE_SOURCE_DIR}/cmake/VelmoraLv2Turtle.cmake"
        VERBATIM)
endif()

target_link_libraries(Velmora
    PRIVATE
        velmora_dsp
        velmora_programs
        juce::juce_audio_utils
        juce::juce_audio_formats
        juce::juce_audio_processors
        juce::juce_gui_basics
    PUBLIC
        juce::juce_recommended_config_flags)

# Embedded images: the panel parts in namespace BinaryData, the wordmark in
# VelmoraAssets. Linked PUBLIC so tools and tests built on the shared code see them too.
set(VELMORA_PANEL_IMAGES fader.png fader_slot.png fader_scale.png background_clear.png
    buttons_slot.png button_no_dot.png button_no_dot_hover.png)
list(TRANSFORM VELMORA_PANEL_IMAGES PREPEND "${CMAKE_SOURCE_DIR}/Resources/")
set(VELMORA_ASSET_IMAGES "${CMAKE_SOURCE_DIR}/Resources/velmora.png")
juce_add_binary_data(VelmoraBinaryData NAMESPACE BinaryData HEADER_NAME BinaryData.h
    SOURCES ${VELMORA_PANEL_IMAGES})
juce_add_binary_data(VelmoraAssetsData NAMESPACE VelmoraAssets HEADER_NAME VelmoraAssets.h
    SOURCES ${VELMORA_ASSET_IMAGES})
foreach(data_and_images "VelmoraBinaryData;VELMORA_PANEL_IMAGES" "VelmoraAssetsData;VELMORA_ASSET_IMAGES")
    list(GET data_and_images 0 data_target)
    list(GET data_and_images 1 images)
    set_target_properties(${data_target} PROPERTIES
        POSITION_INDEPENDENT_CODE ON
        CXX_VISIBILITY_PRESET hidden
        VISIBILITY_INLINES_HIDDEN ON)
    # JUCE's generator reruns only when its list of file names changes, and its file-name lookup
    # compares text; rerun it when an image changes, then make the lookup compare the pointer.
    set(data_folder "${CMAKE_CURRENT_BINARY_DIR}/juce_binarydata_${data_target}/JuceLibraryCode")
    add_custom_command(OUTPUT "${data_folder}/BinaryData1.cpp" APPEND
        COMMAND "${CMAKE_COMMAND}" -D "FOLDER=${data_folder}"
            -P "${CMAKE_SOURCE_DIR}/cmake/VelmoraBinaryDataLookup.cmake"
        DEPENDS ${${images}} "${CMAKE_SOURCE_DIR}/cmake/VelmoraBinaryDataLookup.cmake")
endforeach()
target_link_libraries(Velmora PUBLIC VelmoraBinaryData VelmoraAssetsData)

# The plug-in binaries export their host entry points and nothing else, so no symbol of ours or
# of JUCE's can clash with another plug-in's in the same host process. (Linux linker scripts;
# other systems rely on the hidden visibility of everything else.)
if(CMAKE_SYSTEM_NAME STREQUAL "Linux")
    foreach(format_and_map "VST3;Vst3Exports.map" "LV2;Lv2Exports.map")
        list(GET format_and_map 0 format)
        list(GET format_and_map 1 map)
        if(TARGET Velmora_${format})
            target_link_options(Velmora_${format} PRIVATE "LINKER:--version-script=${CMAKE_SOURCE_DIR}/cmake/${map}")
            set_property(TARGET Velmora_${format} APPEND PROPERTY LINK_DEPENDS "${CMAKE_SOURCE_DIR}/cmake/${map}")
        endif()
    endforeach()
endif()
