#!/usr/bin/env python3
"""Rewrites the LZMA SDK's x64 decoder source (MASM syntax) into the subset of MASM that
llvm-ml assembles, keeping every instruction as it stands.

    masm_for_llvm_ml.py IN.asm OUT.asm

llvm-ml differs from MASM where the source leans on text macros:
- a text equate used as the start of an operand (`GLOB equ [r1].CLzmaDec_Asm.`, used as
  `GLOB dic_Spec`) or as a field's type (`PTR_FIELD equ dq ?`) is not expanded; it is written out
  in place here;
- a macro called as `NAME(arg)` receives the parentheses as part of its argument; the call is
  written `NAME arg`;
- text macros in a macro's arguments are expanded before the body sees them, so
  `@CatStr(src, _W)` meets `EDX` where MASM kept `probBranch`, and llvm-ml takes no @CatStr in an
  operand at all; the body pastes `src&_W`, and `EDX_W equ DX` and the like name each register's
  low word;
- `jae near ptr label` (which forces the long encoding) is refused; the jump is written without
  it, and the assembler picks the encoding.
Anything it does not recognise is left alone, and the assembler reports it.
"""
import re
import sys

# The equates whose text llvm-ml cannot take where the source uses it.
INLINE_EQUATE = re.compile(r"^(\w+)\s+equ\s+(.*?\.|dq \?)\s*$")
MACRO = re.compile(r"^(\w+)\s+macro\b", re.IGNORECASE)
LOW_WORDS = dict([("EAX", "AX"), ("ECX", "CX"), ("EDX", "DX"), ("EBX", "BX"), ("EBP", "BP"),
                  ("ESI", "SI"), ("EDI", "DI")] +
                 [("R%dD" % n, "R%dW" % n) for n in range(8, 16)])


def convert(lines):
    equates = {}
    macros = set()
    for line in lines:
        match = INLINE_EQUATE.match(line)
        if match:
            equates[match.group(1)] = match.group(2)
        match = MACRO.match(line.strip())
        if match:
            macros.add(match.group(1))
    out = []
    for line in lines:
        if INLINE_EQUATE.match(line):
            out.append("; " + line)
            continue
        for name, text in equates.items():
            if text.endswith("."):
                line = re.sub(r"\b%s\s+(\w+)" % name, lambda m: text + m.group(1), line)
            else:
                line = re.sub(r"\b%s\b" % name, text, line)
        call = re.match(r"^(\s*)(\w+)\((\w+)\)(.*)$", line)
        if call and call.group(2) in macros:
            line = "%s%s %s%s" % call.groups()
        line = line.replace("@CatStr(src, _W)", "src&_W")
        line = re.sub(r"\b(j\w+\s+)near ptr\s+", r"\1", line)
        out.append(line)
        if re.match(r"^include\s+7zAsm\.asm", line, re.IGNORECASE):
            out.extend("%s_W equ %s" % pair for pair in LOW_WORDS.items())
    return out


def main():
    source, target = sys.argv[1:3]
    with open(source, encoding="latin-1", newline="") as f:
        lines = f.read().splitlines()
    with open(target, "w", encoding="latin-1", newline="\n") as f:
        f.write("\n".join(convert(lines)) + "\n")


if __name__ == "__main__":
    main()
