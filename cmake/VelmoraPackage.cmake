# A Debian package (cpack -G DEB in the build folder): plug-ins in /usr/lib/vst3 and /usr/lib/lv2,
# the application and tools in /usr/bin. Library dependencies come from dpkg-shlibdeps; the X11
# libraries the editor opens at run time (not linked, so not found by it) are listed here.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME velmora)
set(CPACK_PACKAGE_VENDOR "Zorvane")
set(CPACK_PACKAGE_CONTACT "Zorvane <packages@zorvane.audio>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Stereo reverb and effects plug-in (VST3, LV2, standalone)")
# The extended description, in lines of Debian's 80-column limit.
# The synopsis line is CPACK_PACKAGE_DESCRIPTION_SUMMARY.
string(JOIN "\n" CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Velmora is a stereo reverb with pre-echoes, an early field and a decay shaped"
    "across frequency, in three modes and two characters, with a four-line twin"
    "delay and a 40-voice chorus and echo engine behind 50 factory programs."
    "This package holds the VST3 and LV2 plug-ins, the standalone application,"
    "the command-line renderer and the editor snapshot tool.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libx11-6, libxext6, libxrandr2, libxinerama1, libxcursor1, libxrender1")
set(CPACK_STRIP_FILES ON)
include(CPack)
