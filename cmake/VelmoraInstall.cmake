# Installation. The tools and the Standalone application go to <prefix>/bin. The plug-in bundles go
# where hosts scan for them: for a prefix ending in /.local (the default, a per-user install, e.g.
# ~/.local) into the home folder's .vst3 and .lv2; for any other prefix (/usr, /usr/local, a
# package's staging tree) into <prefix>/lib/vst3 and <prefix>/lib/lv2. The choice is made when
# installing, so `cmake --install build --prefix /usr` needs no new configure.
include(GNUInstallDirs)

if(CMAKE_INSTALL_PREFIX_INITIALIZED_TO_DEFAULT AND DEFINED ENV{HOME})
    set(CMAKE_INSTALL_PREFIX "$ENV{HOME}/.local" CACHE PATH "Install prefix (per user by default)" FORCE)
endif()

install(TARGETS velmora-render velmora-snapshot RUNTIME DESTINATION "${CMAKE_INSTALL_BINDIR}")

if(TARGET Velmora_Standalone)
    install(PROGRAMS "$<TARGET_FILE:Velmora_Standalone>" DESTINATION "${CMAKE_INSTALL_BINDIR}" RENAME velmora)
    # Installed under a new name, so install(TARGETS)' stripping does not reach it.
    install(CODE "
        if(CMAKE_INSTALL_DO_STRIP)
            execute_process(COMMAND \"${CMAKE_STRIP}\" --strip-unneeded
                \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/velmora\")
        endif()
    ")
    install(FILES "${CMAKE_SOURCE_DIR}/Resources/linux/velmora.desktop"
        DESTINATION "${CMAKE_INSTALL_DATADIR}/applications")
endif()
include(VelmoraDesktopFiles)

# The bundles are whole folders; the generator expressions resolve to their build locations.
set(velmora_bundles "")
if(TARGET Velmora_VST3)
    list(APPEND velmora_bundles "vst3|$<TARGET_FILE_DIR:Velmora_VST3>/../..")
endif()
if(TARGET Velmora_LV2)
    list(APPEND velmora_bundles "lv2|$<TARGET_FILE_DIR:Velmora_LV2>")
endif()
foreach(kind_and_bundle IN LISTS velmora_bundles)
    string(REPLACE "|" ";" kind_and_bundle "${kind_and_bundle}")
    list(GET kind_and_bundle 0 kind)
    list(GET kind_and_bundle 1 bundle)
    install(CODE "
        set(velmora_prefix \"\${CMAKE_INSTALL_PREFIX}\")
        if(velmora_prefix MATCHES \"/\\\\.local/?$\")
            get_filename_component(velmora_home \"\${velmora_prefix}\" DIRECTORY)
            set(velmora_destination \"\${velmora_home}/.${kind}\")
        else()
            set(velmora_destination \"\${velmora_prefix}/${CMAKE_INSTALL_LIBDIR}/${kind}\")
        endif()
        get_filename_component(velmora_bundle \"${bundle}\" ABSOLUTE)
        file(INSTALL DESTINATION \"\${velmora_destination}\" TYPE DIRECTORY FILES \"\${velmora_bundle}\"
            USE_SOURCE_PERMISSIONS)
        # A stripped install (cmake --install --strip, the package) strips the bundle's library too.
        if(CMAKE_INSTALL_DO_STRIP)
            get_filename_component(velmora_bundle_name \"\${velmora_bundle}\" NAME)
            file(GLOB_RECURSE velmora_libraries \"\$ENV{DESTDIR}\${velmora_destination}/\${velmora_bundle_name}/*.so\")
            foreach(velmora_library IN LISTS velmora_libraries)
                execute_process(COMMAND \"${CMAKE_STRIP}\" --strip-unneeded \"\${velmora_library}\")
            endforeach()
        endif()
    ")
endforeach()

# Removes what the last install put down (build/install_manifest.txt), and the bundle folders
# left empty.
add_custom_target(uninstall
    COMMAND "${CMAKE_COMMAND}" -D "MANIFEST=${CMAKE_BINARY_DIR}/install_manifest.txt"
        -P "${CMAKE_SOURCE_DIR}/cmake/VelmoraUninstall.cmake"
    COMMENT "Removing the installed Velmora files"
    VERBATIM)

include(VelmoraPackage)
