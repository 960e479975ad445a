# Settings shared by every Windows target: Unicode API, a static runtime, the
# Wine test bed as the emulator that CTest runs cross-built tests through.
add_compile_definitions(UNICODE _UNICODE WIN32_LEAN_AND_MEAN NOMINMAX _WIN32_WINNT=0x0601 WINVER=0x0601 _WIN32_IE=0x0700)
add_link_options(-static -static-libgcc -static-libstdc++)
set(TALLYRA_WINEPREFIX ${CMAKE_BINARY_DIR}/wineprefix CACHE PATH "Wine prefix the tests and the run command use")
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_SOURCE_DIR}/tools/wine-run.sh --prefix=${TALLYRA_WINEPREFIX})
