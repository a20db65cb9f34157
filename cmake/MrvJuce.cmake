# Settings every JUCE-based target of the project shares.

# Debian's JUCE strips its bundled FLAC/Ogg Vorbis copies without linking the
# system ones, and we need neither, nor a web browser or curl.
set(MRV_JUCE_DEFINITIONS
    JUCE_WEB_BROWSER=0
    JUCE_USE_CURL=0
    JUCE_USE_FLAC=0
    JUCE_USE_OGGVORBIS=0
    JUCE_DISPLAY_SPLASH_SCREEN=0
    JUCE_REPORT_APP_USAGE=0
    JUCE_MODAL_LOOPS_PERMITTED=0
    JUCE_STRICT_REFCOUNTEDPOINTER=1)

# The product page address doubles as the LV2 URI.
set(MRV_PRODUCT_PAGE_URL "https://mervane.example/plinth-wv")

function(mrv_juce_defaults target)
    target_compile_definitions(${target} PUBLIC ${MRV_JUCE_DEFINITIONS})
    target_compile_options(${target} PRIVATE -Wno-extra)
endfunction()
