// startup_timer.exe RESULT CYCLES [--marks] NAME=EXE [NAME=EXE ...]
//
// Times the start-up of several programs start by start, so that a burst of
// load on the machine falls on all of them alike: in each of CYCLES cycles it
// starts every program once, one copy at a time, in an order that turns by
// one each cycle, and times from just before CreateProcessW to the first
// visible top-level window of that process, polled every millisecond. Each
// copy is ended (and waited for) before the next one starts, then 200 ms
// pass. Writes "startup CYCLE NAME MS" lines to RESULT, "FAIL ..." for a
// start that did not show a window within 20 s, and "DONE" at the end.
//
// With --marks (programs of a build with start-up marks,
// platform/windows/startup_marks.h): each start gets shared memory of its own,
// named to it in PALVEX_STARTUP_MARKS; once the window is visible the timer
// waits up to 5 s for the program's first paint and the end of its ShowWindow
// step, then writes a "mark CYCLE NAME MS STEP" line for each mark, MS from
// just before CreateProcessW.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/windows/startup_marks.h"
#include "tests/standin_game/fullscreen_protocol.h"

namespace {

using palvex::win32::StartupMarks;

bool withMarks = false;
FILE* result = nullptr;

struct Program {
    std::string name;
    std::wstring exe;
};

using palvex::standin::NowMs;  // the stand-ins' and the driver's clock

struct WindowQuery {
    DWORD processId;
    bool found;
};

BOOL CALLBACK FindVisible(HWND window, LPARAM parameter) {
    auto* query = reinterpret_cast<WindowQuery*>(parameter);
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    if (owner == query->processId && IsWindowVisible(window)) {
        query->found = true;
        return FALSE;
    }
    return TRUE;
}

void PumpMessages() {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
}

bool Marked(const StartupMarks* marks, const char* step) {
    for (LONG i = 0; i < marks->count && i < StartupMarks::kCapacity; ++i) {
        if (lstrcmpA(marks->marks[i].name, step) == 0) return true;
    }
    return false;
}

// The last steps of a start: the window shown, its first paint (either may come first).
bool Painted(const StartupMarks* marks) {
    return Marked(marks, "first paint") && Marked(marks, "shown");
}

// Milliseconds to the first visible window, or a negative value with the reason.
double TimeStart(const Program& program, int cycle, std::string& error) {
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info{};
    std::wstring commandLine = L"\"" + program.exe + L"\"";
    HANDLE mapping = nullptr;
    StartupMarks* marks = nullptr;
    if (withMarks) {
        static int starts = 0;
        const std::wstring name = L"PalvexStartupMarks-" + std::to_wstring(GetCurrentProcessId()) +
                                  L"-" + std::to_wstring(++starts);
        mapping = CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0,
                                     sizeof(StartupMarks), name.c_str());
        if (mapping) {
            marks = static_cast<StartupMarks*>(
                MapViewOfFile(mapping, FILE_MAP_WRITE, 0, 0, sizeof(StartupMarks)));
        }
        if (!marks || !SetEnvironmentVariableW(L"PALVEX_STARTUP_MARKS", name.c_str())) {
            error = "no shared memory for the marks, error " + std::to_string(GetLastError());
            if (mapping) CloseHandle(mapping);
            return -1;
        }
    }
    LARGE_INTEGER startCounter;
    QueryPerformanceCounter(&startCounter);
    const double start = NowMs();
    if (!CreateProcessW(program.exe.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0,
                        nullptr, nullptr, &startup, &info)) {
        error = "CreateProcessW failed, error " + std::to_string(GetLastError());
        return -1;
    }
    double took = -1;
    while (NowMs() - start < 20000) {
        WindowQuery query{info.dwProcessId, false};
        EnumWindows(FindVisible, reinterpret_cast<LPARAM>(&query));
        if (query.found) {
            took = NowMs() - start;
            break;
        }
        if (WaitForSingleObject(info.hProcess, 0) == WAIT_OBJECT_0) {
            error = "the program ended before it showed a window";
            break;
        }
        PumpMessages();
        Sleep(1);
    }
    if (took < 0 && error.empty()) error = "no visible window within 20 s";
    if (marks && took >= 0) {
        const double shown = NowMs();
        while (!Painted(marks) && NowMs() - shown < 5000 &&
               WaitForSingleObject(info.hProcess, 0) != WAIT_OBJECT_0) {
            PumpMessages();
            Sleep(1);
        }
        LARGE_INTEGER frequency;
        QueryPerformanceFrequency(&frequency);
        for (LONG i = 0; i < marks->count && i < StartupMarks::kCapacity; ++i) {
            const StartupMarks::Mark& mark = marks->marks[i];
            std::fprintf(result, "mark %d %s %.3f %.*s\n", cycle, program.name.c_str(),
                         static_cast<double>(mark.counter - startCounter.QuadPart) * 1000.0 /
                             static_cast<double>(frequency.QuadPart),
                         static_cast<int>(sizeof mark.name), mark.name);
        }
    }
    TerminateProcess(info.hProcess, 1);
    if (WaitForSingleObject(info.hProcess, 10000) != WAIT_OBJECT_0 && took >= 0) {
        error = "the program did not end within 10 s of TerminateProcess";
        took = -1;
    }
    CloseHandle(info.hThread);
    CloseHandle(info.hProcess);
    if (marks) UnmapViewOfFile(marks);
    if (mapping) CloseHandle(mapping);
    return took;
}

std::string Narrow(const std::wstring& wide) {
    if (wide.empty()) return {};
    const int size = static_cast<int>(wide.size());
    std::string narrow(static_cast<size_t>(WideCharToMultiByte(CP_UTF8, 0, wide.data(), size,
                                                               nullptr, 0, nullptr, nullptr)),
                       '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, narrow.data(),
                        static_cast<int>(narrow.size()), nullptr, nullptr);
    return narrow;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    if (__argc < 4) return 2;
    result = _wfopen(__wargv[1], L"wb");  // "\n", not "\r\n"
    if (!result) return 2;
    const int cycles = _wtoi(__wargv[2]);
    int first = 3;
    if (std::wstring(__wargv[3]) == L"--marks") {
        withMarks = true;
        ++first;
    }
    std::vector<Program> programs;
    for (int i = first; i < __argc; ++i) {
        const std::wstring argument = __wargv[i];
        const size_t equals = argument.find(L'=');
        if (equals == std::wstring::npos || equals == 0) {
            std::fprintf(result, "FAIL argument %s is not NAME=EXE\nDONE\n",
                         Narrow(argument).c_str());
            std::fclose(result);
            return 2;
        }
        programs.push_back({Narrow(argument.substr(0, equals)), argument.substr(equals + 1)});
    }
    int failures = 0;
    for (int cycle = 1; cycle <= cycles && failures == 0; ++cycle) {
        for (size_t i = 0; i < programs.size(); ++i) {
            const Program& program =
                programs[(i + static_cast<size_t>(cycle) - 1) % programs.size()];
            std::string error;
            const double took = TimeStart(program, cycle, error);
            if (took < 0) {
                std::fprintf(result, "FAIL startup %d %s: %s\n", cycle, program.name.c_str(),
                             error.c_str());
                ++failures;
            } else {
                std::fprintf(result, "startup %d %s %.3f\n", cycle, program.name.c_str(), took);
            }
            std::fflush(result);
            // The next copy starts alone: the tool would end as a second one.
            const double pause = NowMs();
            while (NowMs() - pause < 200) {
                PumpMessages();
                Sleep(5);
            }
        }
    }
    std::fprintf(result, "DONE\n");
    std::fclose(result);
    return failures == 0 ? 0 : 1;
}
