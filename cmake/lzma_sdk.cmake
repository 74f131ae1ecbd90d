# The 7z decoder of the LZMA SDK, kept in third_party/lzma-sdk and built as a static library.
set(LZMA_SDK_DIR ${CMAKE_SOURCE_DIR}/third_party/lzma-sdk)
set(LZMA_SDK_SOURCES 7zArcIn.c 7zBuf.c 7zCrc.c 7zCrcOpt.c 7zDec.c 7zStream.c Bcj2.c LzmaDec.c
                     Lzma2Dec.c CpuArch.c Bra.c Bra86.c BraIA64.c Delta.c)
list(TRANSFORM LZMA_SDK_SOURCES PREPEND ${LZMA_SDK_DIR}/)
add_library(lzma_sdk STATIC ${LZMA_SDK_SOURCES})
target_include_directories(lzma_sdk SYSTEM PUBLIC ${LZMA_SDK_DIR})
target_compile_options(lzma_sdk PRIVATE -O2)
