#pragma once
// The "Audio" task (package 3): starts the tone engine's output thread,
// registers the package and serves its messages one at a time.

#include "kernel/Message.h"

// Entry of the task "Audio" in the task table.
void AudioTask(void* argument);

// Handles one message as the task does: package 3, numbers 0..21 with a
// handler; anything else is released without effect.
void HandleAudioMessage(const tMessageRef& message);
