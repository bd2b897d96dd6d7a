// The program's entry: start-up in order, the message loop, the main window
// procedure, the error handlers that turn an unhandled error into a log
// summary, a message box and a debug report, and the terminate handler
// through which every fatal end passes. Also the two small process-wide
// helpers other code calls (the pixel-format test and play-sound-by-name).
//
// Exit codes: -1 another instance runs (255 as a process status; one line on
// stderr), 0 a normal end and DirectX older than 6.0, 1 every fatal end, a
// start without a display or without a player folder (one line on stderr
// and in the log, nothing loaded) and the loss of the display (the game is
// closed as by the close box first).
#pragma once

#include <cstdint>
#include <string>

#include "engine/app/AppInfo.h"
#include "platform/WinTypes.h"

// Starts the engine on the application that the game created (GetApplication)
// and runs it to the end; returns the exit code.
int RunApplication(platform::HINSTANCE instance);
// The program's main: command line, test driver, player folder (the working
// directory from then on), RunApplication.
int ProgramMain(int argc, char** argv);

// 1 when another instance runs on the same player folder (the working
// directory) or the same registry store (its window has been asked to come
// forward);
// 2 when the lock cannot be taken for sure (said on standard error, in the
// log and in the error box); 0 when this is the one instance.
int32_t CheckSingleInstance();
void InitLogging();
void FillSystemInfo(AppInfo& info);
// Writes the system summary to the log, at most once per run.
void LogSystemSummary();
// Installed with std::set_terminate; never returns.
[[noreturn]] void TerminateHandler();
platform::LRESULT MainWndProc(platform::HWND window, platform::UINT message,
                              platform::WPARAM wParam, platform::LPARAM lParam);
// Plays the registered sample of that name (an unregistered name plays
// nothing and gives -1); the sound system's result otherwise.
int32_t PlaySoundByName(const std::string& name, int32_t volume);

// The crash flag: set by the error handlers.
int32_t GetCrashFlag();

// How the process ends (tests replace it; the replacement must not return
// normally, for example it throws). The default is std::exit, or _exit once
// the process is already exiting, so that no second debug report starts.
using ExitFunction = void (*)(int code);
void SetExitFunction(ExitFunction function);
[[noreturn]] void EndProcess(int code);
// Marks the process as exiting (the normal return from the entry).
void MarkProcessExiting();
// Where the terminate handler sends its report (tests record it); the
// default is the service facade's SendDebugReport.
using DebugReportFunction = void (*)(uint8_t systemException, const char* text, uint8_t ask);
void SetDebugReportFunction(DebugReportFunction function);
// Forgets the per-run flags (crash, summary logged); tests.
void ResetEntryState();
