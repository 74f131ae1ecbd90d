# The 7z decoder of the LZMA SDK, kept in third_party/lzma-sdk and built as a static library.
set(LZMA_SDK_DIR ${CMAKE_SOURCE_DIR}/third_party/lzma-sdk)
set(LZMA_SDK_SOURCES 7zArcIn.c 7zBuf.c 7zCrc.c 7zCrcOpt.c 7zDec.c 7zStream.c Bcj2.c LzmaDec.c
                     Lzma2Dec.c CpuArch.c Bra.c Bra86.c BraIA64.c Delta.c)
list(TRANSFORM LZMA_SDK_SOURCES PREPEND ${LZMA_SDK_DIR}/)

# The LZMA decoder's inner loop in the SDK's x64 assembler (MASM syntax), which decodes
# markedly faster than its C version. llvm-ml assembles it after a rewrite of the few text-macro
# idioms it reads differently from MASM; ZV_LZMA_ASM=OFF builds the C loop instead.
option(ZV_LZMA_ASM "Build the LZMA decoder's inner loop from the SDK's x64 assembler" ON)
if(ZV_LZMA_ASM)
  find_program(ZV_LLVM_ML NAMES llvm-ml-19 llvm-ml-18 llvm-ml-17 llvm-ml-16 llvm-ml)
  if(NOT ZV_LLVM_ML)
    message(FATAL_ERROR "llvm-ml (Debian package llvm-19) is needed for the LZMA decoder's "
                        "assembler loop: run deps/install.sh, or configure with -DZV_LZMA_ASM=OFF")
  endif()
  set(lzma_asm ${CMAKE_BINARY_DIR}/lzma-sdk/LzmaDecOpt.asm)
  set(lzma_obj ${CMAKE_BINARY_DIR}/lzma-sdk/LzmaDecOpt.obj)
  add_custom_command(
    OUTPUT ${lzma_obj}
    COMMAND /usr/bin/python3 ${CMAKE_SOURCE_DIR}/cmake/masm_for_llvm_ml.py
            ${LZMA_SDK_DIR}/LzmaDecOpt.asm ${lzma_asm}
    COMMAND ${ZV_LLVM_ML} -m64 -nologo -c -I ${LZMA_SDK_DIR} -Fo ${lzma_obj} ${lzma_asm}
    DEPENDS ${LZMA_SDK_DIR}/LzmaDecOpt.asm ${LZMA_SDK_DIR}/7zAsm.asm
            ${CMAKE_SOURCE_DIR}/cmake/masm_for_llvm_ml.py
    COMMENT "Assembling the LZMA decoder's inner loop"
    VERBATIM)
  list(APPEND LZMA_SDK_SOURCES ${lzma_obj})
endif()

add_library(lzma_sdk STATIC ${LZMA_SDK_SOURCES})
target_include_directories(lzma_sdk SYSTEM PUBLIC ${LZMA_SDK_DIR})
target_compile_options(lzma_sdk PRIVATE -O2)
if(ZV_LZMA_ASM)
  target_compile_definitions(lzma_sdk PRIVATE Z7_LZMA_DEC_OPT)
endif()
