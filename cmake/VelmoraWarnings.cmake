# Warning set for the project's own code (never applied to JUCE's modules).
add_library(velmora_warnings INTERFACE)
target_compile_options(velmora_warnings INTERFACE -Wall -Wextra)
