# Cross-builds for 64-bit Windows with Debian's MinGW-w64, in its posix thread model (the
# one in which std::thread and std::mutex work), linked statically: the programs need no
# DLL beyond Windows' own, so zcn-convert.exe runs on a bare Windows. zlib is the static
# library of libz-mingw-w64-dev. Programs built here run under wine64 through
# scripts/wine-run, which keeps its Windows in the build folder (wine/), so that CTest
# runs the Windows tests on this machine.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(ZCN_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${ZCN_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${ZCN_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${ZCN_MINGW_TRIPLE}-windres)

# Libraries and headers from the MinGW tree only; programs from this machine.
set(CMAKE_FIND_ROOT_PATH /usr/${ZCN_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
set(ZLIB_USE_STATIC_LIBS ON)

# The Windows 10 API; every program linked statically, the C++ runtime and winpthreads
# included.
set(CMAKE_C_FLAGS_INIT "-D_WIN32_WINNT=0x0A00")
set(CMAKE_CXX_FLAGS_INIT "-D_WIN32_WINNT=0x0A00")
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

cmake_path(SET ZCN_WINE_RUN NORMALIZE ${CMAKE_CURRENT_LIST_DIR}/../scripts/wine-run)
set(CMAKE_CROSSCOMPILING_EMULATOR ${ZCN_WINE_RUN})
