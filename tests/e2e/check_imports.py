"""Fails when an executable imports a function that Windows 10 1507 (the first Windows 10)
does not have: such a program does not even start there. Functions of later Windows
versions must be looked up at run time. Usage: check_imports.py OBJDUMP EXE..."""
import subprocess
import sys

# Introduced with Windows 10 1607 or later (user32, kernel32, shcore), by name.
NEWER_THAN_1507 = {
    "SetProcessDpiAwarenessContext", "GetDpiForWindow", "GetDpiForSystem", "AdjustWindowRectExForDpi",
    "GetSystemMetricsForDpi", "SystemParametersInfoForDpi", "EnableNonClientDpiScaling",
    "SetThreadDpiAwarenessContext", "GetThreadDpiAwarenessContext", "GetWindowDpiAwarenessContext",
    "GetAwarenessFromDpiAwarenessContext", "AreDpiAwarenessContextsEqual", "IsValidDpiAwarenessContext",
    "GetDpiFromDpiAwarenessContext", "SetThreadDpiHostingBehavior", "GetSystemDpiForProcess",
    "SetThreadDescription", "GetThreadDescription",
}


def imports(objdump, exe):
    out = subprocess.run([objdump, "-p", exe], capture_output=True, text=True, check=True).stdout
    dll, found = None, []
    for line in out.splitlines():
        if "DLL Name:" in line:
            dll = line.split("DLL Name:")[1].strip()
        elif dll and line.startswith("\t") and len(line.split()) >= 3 and line.split()[0].isalnum():
            found.append((dll, line.split()[-1]))
    return found


def main():
    objdump, exes = sys.argv[1], sys.argv[2:]
    bad = []
    for exe in exes:
        listed = imports(objdump, exe)
        if not listed:
            bad.append(f"{exe}: no import table read")
        bad += [f"{exe}: {dll}!{name}" for dll, name in listed if name in NEWER_THAN_1507]
    for line in bad:
        print("imported directly, absent on Windows 10 1507:", line)
    print(f"{len(exes)} executable(s) checked, {len(bad)} problem(s)")
    sys.exit(1 if bad else 0)


if __name__ == "__main__":
    main()
