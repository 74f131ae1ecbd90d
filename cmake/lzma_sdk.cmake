# The 7z decoder of the LZMA SDK, taken from Debian's 7zip source package (version pinned in
# deps/fetch-lzma-sdk.sh) and built as a static library.
set(LZMA_SDK_DIR ${CMAKE_BINARY_DIR}/_deps/lzma-sdk)
execute_process(COMMAND bash ${CMAKE_SOURCE_DIR}/deps/fetch-lzma-sdk.sh ${LZMA_SDK_DIR}
                RESULT_VARIABLE lzma_fetch_result)
if(NOT lzma_fetch_result EQUAL 0)
  message(FATAL_ERROR "could not fetch the LZMA SDK sources (deps/fetch-lzma-sdk.sh)")
endif()

set(LZMA_SDK_SOURCES 7zArcIn.c 7zBuf.c 7zCrc.c 7zCrcOpt.c 7zDec.c 7zStream.c Bcj2.c LzmaDec.c
                     Lzma2Dec.c CpuArch.c Bra.c Bra86.c BraIA64.c Delta.c)
list(TRANSFORM LZMA_SDK_SOURCES PREPEND ${LZMA_SDK_DIR}/)
add_library(lzma_sdk STATIC ${LZMA_SDK_SOURCES})
target_include_directories(lzma_sdk SYSTEM PUBLIC ${LZMA_SDK_DIR})
target_compile_options(lzma_sdk PRIVATE -O2)
