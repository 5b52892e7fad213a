# The browser build with Debian's emscripten, offline:
#   cmake -S . -B build/web -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/WebToolchain.cmake
include(/usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake)
# emcc runs node helpers that find their modules only through NODE_PATH.
set(CMAKE_C_COMPILER_LAUNCHER env NODE_PATH=/usr/share/nodejs)
set(CMAKE_CXX_COMPILER_LAUNCHER env NODE_PATH=/usr/share/nodejs)
set(CMAKE_CXX_LINKER_LAUNCHER env NODE_PATH=/usr/share/nodejs)
