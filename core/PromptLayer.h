#pragma once
// The bookkeeping of the prompt layer (core/Prompts.h): every prompt goes through one object
// that hands it to the implementation installed and counts the time the user took.

namespace ardeno {

class Prompts;

// The implementation installed by setPrompts; null when none is (the default answers apply).
// A layer that wraps the prompts for a while installs itself over this one and puts it back.
Prompts* installedPrompts();

// The seconds spent so far waiting for the user in prompts (all of them since start): work
// that times itself leaves out the difference across it.
double userWaitSeconds();

} // namespace ardeno
