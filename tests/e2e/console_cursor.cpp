// Runs a program in this console and, while it runs, writes where the
// console's cursor stands in the active screen buffer's window, and
// whether it shows, to a file ("COLUMN ROW VISIBLE", as tmux says it).
// Under wine the terminal's own cursor cannot tell: wine's console
// places it only while the console's cursor is visible.
//   console_cursor.exe OUT PROGRAM.exe ARGS...
#include <windows.h>

#include <cstdio>
#include <cwchar>

namespace {

void note_cursor(const wchar_t* out_path) {
    const HANDLE screen = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                      nullptr, OPEN_EXISTING, 0, nullptr);
    if (screen == INVALID_HANDLE_VALUE) return;
    CONSOLE_SCREEN_BUFFER_INFO info;
    CONSOLE_CURSOR_INFO cursor;
    if (GetConsoleScreenBufferInfo(screen, &info) && GetConsoleCursorInfo(screen, &cursor)) {
        char line[64];
        const int n = std::snprintf(line, sizeof line, "%d %d %d\n", info.dwCursorPosition.X - info.srWindow.Left,
                                    info.dwCursorPosition.Y - info.srWindow.Top, cursor.bVisible ? 1 : 0);
        // Written aside and moved over, so a reader never sees half a line.
        wchar_t part[MAX_PATH + 8];
        std::swprintf(part, MAX_PATH + 8, L"%ls.part", out_path);
        const HANDLE file = CreateFileW(part, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        if (file != INVALID_HANDLE_VALUE) {
            DWORD written = 0;
            WriteFile(file, line, DWORD(n), &written, nullptr);
            CloseHandle(file);
            MoveFileExW(part, out_path, MOVEFILE_REPLACE_EXISTING);
        }
    }
    CloseHandle(screen);
}

// Ctrl-C is the program's: this process waits for it to end, as a shell
// would, rather than ending first and leaving the console to it.
BOOL WINAPI wait_for_the_program(DWORD event) { return event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT; }

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc < 3) {
        std::fputs("usage: console_cursor OUT PROGRAM ARGS...\n", stderr);
        return 2;
    }
    // The program's command line: everything after OUT, as it was given.
    const wchar_t* line = GetCommandLineW();
    for (int skip = 0; skip < 2; ++skip) {
        bool quoted = false;
        while (*line && (quoted || (*line != L' ' && *line != L'\t'))) {
            if (*line == L'"') quoted = !quoted;
            ++line;
        }
        while (*line == L' ' || *line == L'\t') ++line;
    }
    SetConsoleCtrlHandler(wait_for_the_program, TRUE);
    static wchar_t command[32768];
    std::wcsncpy(command, line, 32767);
    STARTUPINFOW start{};
    start.cb = sizeof start;
    PROCESS_INFORMATION child{};
    if (!CreateProcessW(nullptr, command, nullptr, nullptr, TRUE, 0, nullptr, nullptr, &start, &child)) {
        std::fputs("console_cursor: the program did not start\n", stderr);
        return 2;
    }
    while (WaitForSingleObject(child.hProcess, 20) == WAIT_TIMEOUT) note_cursor(argv[1]);
    DWORD status = 2;
    GetExitCodeProcess(child.hProcess, &status);
    return int(status);
}
