// The small pool an unpacking decodes its folders on: the calling thread and a few threads
// started for the run, all pulling work from the same list until it is empty, then joined.
#pragma once

#include <windows.h>

// Starts one worker thread: CreateThread unless a test replaced it; null when it cannot.
using StartWorkerFunction = HANDLE (*)(LPTHREAD_START_ROUTINE routine, void* parameter);

// nullptr restores CreateThread.
void SetStartWorkerForTesting(StartWorkerFunction start);

// Runs `work(context)` on the calling thread and at the same time on up to `count` - 1 started
// threads, and returns when every one of them has returned. A thread that cannot be started is
// done without; `work` must therefore leave nothing undone that another call could not finish.
// Returns how many ran, the calling thread included.
unsigned RunWorkers(unsigned count, void (*work)(void* context), void* context);
