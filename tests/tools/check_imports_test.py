#!/usr/bin/env python3
"""Shows that scripts/check-imports catches one empty import slot.

    tests/tools/check_imports_test.py build/<tree>

Takes the signal tool of a built tree, copies it into a tree of its own and zeroes the slot of one
function the tool calls, as a broken delay-import library leaves it. The check must pass the
untouched copy and fail the damaged one, naming that function.
"""
import importlib.machinery
import os
import shutil
import subprocess
import sys
import tempfile

root = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
check_command = os.path.join(root, "scripts", "check-imports")
check = importlib.machinery.SourceFileLoader("check_imports", check_command).load_module()


def run_check(tree):
    result = subprocess.run([sys.executable, check_command, tree], capture_output=True, text=True)
    return result.returncode, result.stdout


def main(tree):
    program = next((p for p in check.programs_of(tree)
                    if os.path.basename(p) == "signal_vextral.exe"), None)
    if program is None:
        print(f"check_imports_test: no signal_vextral.exe in {tree}")
        return 1
    with tempfile.TemporaryDirectory() as scratch:
        copy = os.path.join(scratch, "signal_vextral.exe")
        shutil.copyfile(program, copy)
        status, output = run_check(scratch)
        if status != 0:
            print(f"check_imports_test: the untouched copy fails the check:\n{output}")
            return 1

        pe = check.PeFile(copy)
        symbol, rva = sorted(pe.called_slots().items())[0]
        damaged = bytearray(pe.data)
        offset = pe.file_offset(rva, pe.slot_size)
        damaged[offset:offset + pe.slot_size] = bytes(pe.slot_size)
        with open(copy, "wb") as f:
            f.write(damaged)
        status, output = run_check(scratch)
        if status != 1 or symbol not in output:
            print(f"check_imports_test: one empty slot ({symbol}) went unseen "
                  f"(exit {status}):\n{output}")
            return 1
    print(f"check_imports_test: {tree}: an empty slot ({symbol}) fails the check")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
